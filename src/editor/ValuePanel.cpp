#include "editor/ValuePanel.h"

#include "core/Session.h"

namespace dv {

// TODO: the panel.
void ShowValues(Session& s) { s.console.ClearScreen(); }

}  // namespace dv
