/*
 * Registers with the decoder the key strings that the terminal's entry has, each with the key it
 * stands for. A table supplies the irregular pairs, while F1 to F10 are computed in a loop.
 */
#include "platform/terminal/screen/TerminfoKeys.h"

namespace dv {

namespace {

struct KeyCap {
  Cap cap;
  Key key;
};

constexpr Key Ext(std::uint8_t scan) { return Key{0, scan}; }

constexpr KeyCap kKeyCaps[] = {
    {Cap::Kcuu1, Ext(scan::kUp)},       {Cap::Kcud1, Ext(scan::kDown)},     {Cap::Kcub1, Ext(scan::kLeft)},
    {Cap::Kcuf1, Ext(scan::kRight)},    {Cap::Khome, Ext(scan::kHome)},     {Cap::Kend, Ext(scan::kEnd)},
    {Cap::Kpp, Ext(scan::kPgUp)},       {Cap::Knp, Ext(scan::kPgDn)},       {Cap::Kich1, Ext(scan::kIns)},
    {Cap::Kdch1, Ext(scan::kDel)},      {Cap::Kcbt, Ext(scan::kShiftTab)},  {Cap::Kf11, Ext(scan::kF11)},
    {Cap::Kf12, Ext(scan::kF12)},       {Cap::KLFT5, Ext(scan::kCtrlLeft)}, {Cap::KRIT5, Ext(scan::kCtrlRight)},
    {Cap::KEND5, Ext(scan::kCtrlEnd)},  {Cap::KNXT5, Ext(scan::kCtrlPgDn)}, {Cap::KHOM5, Ext(scan::kCtrlHome)},
    {Cap::KPRV5, Ext(scan::kCtrlPgUp)}, {Cap::KUP5, Ext(scan::kCtrlUp)},    {Cap::KDN5, Ext(scan::kCtrlDown)},
};

}  // namespace

void AddTerminfoKeys(KeyDecoder& decoder, const Terminfo& info) {
  auto add = [&](Cap cap, Key key) {
    // A capability the entry lacks adds no sequence.
    if (info.Has(cap)) decoder.AddSequence(info.Raw(cap).c_str(), key);
  };
  for (const KeyCap& cap : kKeyCaps) add(cap.cap, cap.key);
  // Relies on both the enum and the scan codes running in sequence from F1: i = 9 pairs Kf10 with
  // scan::kF1 + 9. F11 and F12 have table rows instead.
  for (int i = 0; i < 10; ++i)
    add(static_cast<Cap>(static_cast<int>(Cap::Kf1) + i), Ext(static_cast<std::uint8_t>(scan::kF1 + i)));
}

}  // namespace dv
