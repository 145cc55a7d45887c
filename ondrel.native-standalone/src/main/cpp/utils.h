// Small text helpers of the line protocol.
#ifndef ONDREL_NATIVE_STANDALONE_UTILS_H_
#define ONDREL_NATIVE_STANDALONE_UTILS_H_

#include <string>
#include <vector>

namespace ondrel {
namespace utils {

// The pieces of |text| between |separator|s, empty ones included; a
// separator at the very end adds no empty piece, and "" gives none.
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace utils
}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_UTILS_H_
