#pragma once
#include "markup/mathtree.h"

#include <pugixml.hpp>
#include <string>

namespace juanzi {

// How the runs of an equation are written.
struct OmmlStyle {
    // The size of the equation's characters in half points (w:sz), normally the size of
    // the paragraph's text, so the equation matches the text around it; 0 leaves it to
    // the paragraph.
    int halfPoints = 0;
};

// Appends Office Math for a formula (the Row of a Formula segment) to `parent`, a w:p at
// the place where the formula stands: one m:oMath element, which is returned. Names carry
// the prefixes "m:" and "w:"; the caller's document declares their namespaces.
//
// Runs: a letter is a run of its own in math italic (no m:rPr); digits and signs run on
// together; a function name has m:sty p; an upright letter (\mathrm, capital Greek, ∞)
// and the signs | % # & ( ) [ ] … are normal text (m:nor) in Cambria Math, because
// LibreOffice reads a run's text as its own formula language, where those are syntax (a
// lone | would become ∨) and m:sty is not read; \text{} is m:nor in the paragraph's font
// (no w:rFonts). Every run and every structure's m:ctrlPr is in Cambria Math at the style's
// size. \dfrac and \frac are both m:f (Office Math has no per-fraction display size);
// \overrightarrow and \vec are m:acc with U+20D7; \xrightarrow is a long arrow (⟶) with
// its labels as m:limUpp and m:limLow; cases are m:d with "{" around an m:eqArr, the
// condition set off by two em spaces.
pugi::xml_node appendOmml(pugi::xml_node parent, const MathNode& formula,
                          const OmmlStyle& style = {});

// The same m:oMath element as XML text, declaring the math namespace itself, to put inside
// a w:p of a document that declares "w:".
std::string ommlFragment(const MathNode& formula, const OmmlStyle& style = {});

} // namespace juanzi
