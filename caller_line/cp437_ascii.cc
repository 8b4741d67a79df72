// SPDX-License-Identifier: MIT
// Code page 437 as plain ASCII, for a caller whose terminal shows nothing
// else: accented letters as their base letter, box drawing as + - |, shades
// and blocks as #, the no-break space as a space, anything else as ?.
#include <iterator>

#include "caller_line/screen.h"

namespace door {

namespace {

// Bytes 128 to 255, sixteen to a row.
constexpr const char *StandIns[] = {
    // Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",
    // É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "?", "?", "?", "?", "f",
    // á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "?", "?", "?", "?", "?", "?", "?",
    // ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "#", "#", "#", "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",
    // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+", "+", "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "-", "+", "+",
    // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "#", "#", "#", "#", "#",
    // α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "?", "ss", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
    // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ and the no-break space
    "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "#", " ",
};
static_assert(std::size(StandIns) == 128);

}  // namespace

void cp437_to_ascii(std::array<std::string, 128> &table) {
  for (size_t i = 0; i < table.size(); ++i) table[i] = StandIns[i];
}

}  // namespace door
