// The terminal host's signal handling. Handlers only note what arrived and
// wake the host's wait through a pipe; the host acts on it outside the
// handler. Fatal signals are the exception: they put the terminal back
// (a prebuilt escape string and the saved modes, async-signal-safe) and
// then end the process as the signal would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace dv::termsig {

// Installs the handlers (nested calls are counted; the last Uninstall puts
// back what was there before).
void Install();
void Uninstall();

// Read end of the wake pipe: readable after any noted signal.
int WakeFd();
void DrainWake();

// The first signal that arrived whose default action ends the process
// (SIGTERM, SIGHUP, SIGUSR1, ...); 0 if none. It stays noted: the program is
// on its way out.
int StopSignal();
// Each of these reports whether the signal arrived since the last call.
bool TakeResize();    // SIGWINCH
bool TakeSuspend();   // SIGTSTP; SIGTTIN, SIGTTOU from outside in the foreground
bool TakeContinue();  // SIGCONT

// Stops the process with the default action of the signal that asked for
// the stop; returns after SIGCONT.
void StopHere();

// The terminal whose foreground process group tells whether SIGTTIN and
// SIGTTOU find the program in the background (-1: none).
void SetTerminal(int fd);

// What a fatal signal or exit() puts back on the terminal `fd`: the modes
// (when given) and the escapes (may be empty). Cleared once the host has
// restored everything itself.
void SetEmergencyModes(int fd, const termios* modes);
void SetEmergencyEscapes(std::string_view escapes);
void EmergencyRestore();

// Ends the process by `sig` with its default action, as it would have
// ended without a handler (the caller sees 128 + sig). Returns only if the
// signal does not end the process.
void EndAsSignal(int sig);

}  // namespace dv::termsig
