// The names of the stand-in's own machinery in Chromium's pages (bindings,
// and the functions it calls there), hidden from the pages: each is
// "__standin..." with a token of this run's after it. The scripts take
// their bindings and delete them before any script of the page runs, and
// keep what the stand-in calls as lexical names of the global scope, which
// no page can list; so a page can neither see nor guess them.
#ifndef CEF_STANDIN_SRC_HIDDEN_NAMES_H_
#define CEF_STANDIN_SRC_HIDDEN_NAMES_H_

#include <string>
#include <string_view>

namespace standin {

// |text| with every "__standin" name given this run's token.
std::string Hidden(std::string_view text);
// A name Hidden gave, as it was before; others as they are.
std::string Unhidden(std::string_view name);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_HIDDEN_NAMES_H_
