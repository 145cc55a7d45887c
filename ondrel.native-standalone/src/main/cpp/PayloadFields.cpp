#include "PayloadFields.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "FreeText.h"
#include "utils.h"

namespace ondrel {

std::vector<std::string> requireFields(const std::string& payload,
                                       char separator,
                                       size_t count,
                                       const char* names) {
  std::vector<std::string> fields = utils::split(payload, separator);
  // Only too few fields are an error: with a count of 2, "1,2,3" passes and its third field is
  // returned as well, so callers may look for optional trailing fields by size.
  if (fields.size() < count) {
    throw std::invalid_argument(std::string("expected ") + std::to_string(count) + " fields (" +
                                names + ") but got " + std::to_string(fields.size()) + ": " +
                                quoted(payload));
  }
  return fields;
}

int toInt(const std::string& field) {
  return std::stoi(field);
}

uint64_t toSize(const std::string& field) {
  static_assert(sizeof(unsigned long) == sizeof(uint64_t));
  const uint64_t size = std::stoul(field);  // "stoul" for no number at all.
  // stoul takes "-1" as the largest number there is, and "-0" as 0. A size
  // of 0, signed or not, is left to the mapping, which fails with its own
  // error.
  if (size != 0 && field.find('-') != std::string::npos)
    throw std::invalid_argument("size must be a positive number of bytes: " + quoted(field));
  return size;
}

float toFloat(const std::string& field) {
  return std::stof(field);
}

bool toFlag(const std::string& field) {
  return field == "t";
}

std::string fieldText(const std::string& field) {
  // One carriage return at most is dropped: "5\r" becomes "5", while "5\r\r" keeps one and then
  // fails the strict parse.
  if (!field.empty() && field.back() == '\r')
    return field.substr(0, field.size() - 1);
  return field;
}

int namedInt(const std::string& field, const char* name, int low, int high) {
  const std::string text = fieldText(field);
  long long value = 0;
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused. Parsing into
  // a long long lets 2147483648 be read whole and then fail the range check, which also makes the
  // final cast to int lossless.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    throw std::invalid_argument(std::string(name) + " must be a number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ": " +
                                quoted(field));
  }
  return static_cast<int>(value);
}

double namedDecimal(const std::string& field, const char* name) {
  const std::string text = fieldText(field);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" as values, which is why isfinite is tested on top of the
  // error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    throw std::invalid_argument(std::string(name) + " must be a decimal number: " + quoted(field));
  }
  return value;
}

bool namedFlag(const std::string& field, const char* name) {
  const std::string text = fieldText(field);
  if (text != "t" && text != "f")
    throw std::invalid_argument(std::string(name) + " must be t or f: " + quoted(field));
  return text == "t";
}

uint32_t namedModifiers(const std::string& field) {
  return static_cast<uint32_t>(namedInt(field, "modifiers", 0, INT32_MAX));
}

}  // namespace ondrel
