#include "locale_pack.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace standin {
namespace {

template <typename T>
T Read(const std::string& data, size_t at) {
  T value{};
  std::memcpy(&value, data.data() + at, sizeof(T));
  return value;  // The packs are little-endian, as x86-64 is.
}

}  // namespace

std::map<uint16_t, std::string> ReadLocalePack(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::map<uint16_t, std::string> resources;
  // Version, encoding and padding, the counts; then (id, offset) for each
  // resource and one more that ends the last; then (id, index) aliases.
  constexpr size_t kHeader = 12;
  if (data.size() < kHeader || Read<uint32_t>(data, 0) != 5)
    return resources;
  const size_t count = Read<uint16_t>(data, 8);
  const size_t aliases = Read<uint16_t>(data, 10);
  const size_t table_end = kHeader + 6 * (count + 1);
  if (data.size() < table_end + 4 * aliases)
    return resources;
  std::vector<uint16_t> ids(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kHeader + 6 * i;
    const uint32_t begin = Read<uint32_t>(data, entry + 2);
    const uint32_t end = Read<uint32_t>(data, entry + 8);
    if (begin > end || end > data.size())
      return {};
    ids[i] = Read<uint16_t>(data, entry);
    resources[ids[i]] = data.substr(begin, end - begin);
  }
  for (size_t i = 0; i < aliases; ++i) {
    const size_t entry = table_end + 4 * i;
    const uint16_t index = Read<uint16_t>(data, entry + 2);
    if (index < count)
      resources[Read<uint16_t>(data, entry)] = resources[ids[index]];
  }
  return resources;
}

}  // namespace standin
