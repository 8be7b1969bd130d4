/*
 * Pairs each capability with its type and its name in a terminfo entry, and finds a pair by using
 * the enum value as the array index. Nothing searches the table, so a row's position alone makes a
 * lookup right. A compile-time check compares the rows' positions with their enum values and stops
 * the build when they disagree.
 */
#include "platform/terminal/screen/TerminfoCaps.h"

namespace dv {

namespace {

// The three rows named RGB differ in type and enum value, so a name alone does not identify a row.
constexpr CapType S = CapType::String, N = CapType::Number, F = CapType::Flag;

// RGB comes as a flag, a number or a string, depending on the entry.
constexpr CapCode kCodes[] = {
    {Cap::Bel, S, "bel"},       {Cap::Blink, S, "blink"}, {Cap::Bold, S, "bold"},   {Cap::Civis, S, "civis"},
    {Cap::Clear, S, "clear"},   {Cap::Cnorm, S, "cnorm"}, {Cap::Cr, S, "cr"},       {Cap::Csr, S, "csr"},
    {Cap::Cub, S, "cub"},       {Cap::Cub1, S, "cub1"},   {Cap::Cud, S, "cud"},     {Cap::Cud1, S, "cud1"},
    {Cap::Cuf, S, "cuf"},       {Cap::Cuf1, S, "cuf1"},   {Cap::Cup, S, "cup"},     {Cap::Cuu, S, "cuu"},
    {Cap::Cuu1, S, "cuu1"},     {Cap::Ech, S, "ech"},     {Cap::El, S, "el"},       {Cap::Enacs, S, "enacs"},
    {Cap::Flash, S, "flash"},   {Cap::Home, S, "home"},   {Cap::Hpa, S, "hpa"},     {Cap::Op, S, "op"},
    {Cap::Rev, S, "rev"},       {Cap::Rmacs, S, "rmacs"}, {Cap::Rmam, S, "rmam"},   {Cap::Rmcup, S, "rmcup"},
    {Cap::Rmir, S, "rmir"},     {Cap::Rmkx, S, "rmkx"},   {Cap::Rmso, S, "rmso"},   {Cap::Rmul, S, "rmul"},
    {Cap::Scp, S, "scp"},       {Cap::Setab, S, "setab"}, {Cap::Setaf, S, "setaf"}, {Cap::Setb, S, "setb"},
    {Cap::Setf, S, "setf"},     {Cap::Sgr0, S, "sgr0"},   {Cap::Smacs, S, "smacs"}, {Cap::Smam, S, "smam"},
    {Cap::Smcup, S, "smcup"},   {Cap::Smkx, S, "smkx"},   {Cap::Ss, S, "Ss"},       {Cap::Vpa, S, "vpa"},
    {Cap::RgbString, S, "RGB"}, {Cap::Kcuu1, S, "kcuu1"}, {Cap::Kcud1, S, "kcud1"}, {Cap::Kcub1, S, "kcub1"},
    {Cap::Kcuf1, S, "kcuf1"},   {Cap::Khome, S, "khome"}, {Cap::Kend, S, "kend"},   {Cap::Kpp, S, "kpp"},
    {Cap::Knp, S, "knp"},       {Cap::Kich1, S, "kich1"}, {Cap::Kdch1, S, "kdch1"}, {Cap::Kcbt, S, "kcbt"},
    {Cap::Kf1, S, "kf1"},       {Cap::Kf2, S, "kf2"},     {Cap::Kf3, S, "kf3"},     {Cap::Kf4, S, "kf4"},
    {Cap::Kf5, S, "kf5"},       {Cap::Kf6, S, "kf6"},     {Cap::Kf7, S, "kf7"},     {Cap::Kf8, S, "kf8"},
    {Cap::Kf9, S, "kf9"},       {Cap::Kf10, S, "kf10"},   {Cap::Kf11, S, "kf11"},   {Cap::Kf12, S, "kf12"},
    {Cap::KLFT5, S, "kLFT5"},   {Cap::KRIT5, S, "kRIT5"}, {Cap::KEND5, S, "kEND5"}, {Cap::KNXT5, S, "kNXT5"},
    {Cap::KHOM5, S, "kHOM5"},   {Cap::KPRV5, S, "kPRV5"}, {Cap::KUP5, S, "kUP5"},   {Cap::KDN5, S, "kDN5"},
    {Cap::Colors, N, "colors"}, {Cap::Pairs, N, "pairs"}, {Cap::Lines, N, "lines"}, {Cap::Cols, N, "cols"},
    {Cap::RgbNumber, N, "RGB"}, {Cap::Am, F, "am"},       {Cap::Xenl, F, "xenl"},   {Cap::Bce, F, "bce"},
    {Cap::Msgr, F, "msgr"},     {Cap::RgbFlag, F, "RGB"},
};

// The row count is compared first, so the loop indexes only a table of exactly kCapCount rows.
// That count comes from RgbFlag being the last enumerator: one added after it would not be
// counted.
constexpr bool InOrder() {
  if (sizeof kCodes / sizeof kCodes[0] != kCapCount) return false;
  // With the Bel and Blink rows swapped, index 0 would hold Blink, whose value is 1, and the check
  // would fail.
  for (std::size_t i = 0; i < kCapCount; ++i)
    if (static_cast<std::size_t>(kCodes[i].cap) != i) return false;
  return true;
}
static_assert(InOrder(), "kCodes lists every capability once, in the enum's order");

}  // namespace

// There is no range check: a value cast from an integer must be below kCapCount. The reference is
// to static data and stays valid.
const CapCode& CodeOf(Cap cap) { return kCodes[static_cast<std::size_t>(cap)]; }

}  // namespace dv
