#include "PayloadFields.h"

#include <stdexcept>

#include "utils.h"

namespace ondrel {

std::vector<std::string> requireFields(const std::string& payload,
                                       char separator, size_t count,
                                       const char* names) {
  std::vector<std::string> fields = utils::split(payload, separator);
  if (fields.size() < count) {
    throw std::invalid_argument(
        std::string("expected ") + std::to_string(count) + " fields (" +
        names + ") but got " + std::to_string(fields.size()) + ": \"" +
        payload + "\"");
  }
  return fields;
}

int toInt(const std::string& field) {
  return std::stoi(field);
}

uint64_t toSize(const std::string& field) {
  static_assert(sizeof(unsigned long) == sizeof(uint64_t));
  return std::stoul(field);
}

float toFloat(const std::string& field) {
  return std::stof(field);
}

bool toFlag(const std::string& field) {
  return field == "t";
}

}  // namespace ondrel
