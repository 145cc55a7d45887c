// Reading the fields of protocol payloads. Conversions throw with the
// standard library's messages ("stoi", "stof", "stoul"), which the peer sees.
#ifndef ONDREL_NATIVE_STANDALONE_PAYLOADFIELDS_H_
#define ONDREL_NATIVE_STANDALONE_PAYLOADFIELDS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ondrel {

// Splits |payload| at |separator| and throws unless there are at least
// |count| fields, naming |names| (e.g. "x,y,width,height") in the message.
std::vector<std::string> requireFields(const std::string& payload,
                                       char separator,
                                       size_t count,
                                       const char* names);

// Leading blanks, a sign and digits; the rest of the field is ignored.
int toInt(const std::string& field);
// The same for a count of bytes: "stoul" for no number, a message naming
// the size for a negative one.
uint64_t toSize(const std::string& field);
float toFloat(const std::string& field);
// Only "t" is true.
bool toFlag(const std::string& field);

// The extension's fields: a trailing carriage return is dropped from each
// (a peer that ends its lines with CRLF), the whole field must be the value,
// and an error names the field and quotes what was sent.
std::string fieldText(const std::string& field);
int namedInt(const std::string& field, const char* name, int low, int high);
double namedDecimal(const std::string& field, const char* name);
bool namedFlag(const std::string& field, const char* name);
// CEF's event flags, a number from 0.
uint32_t namedModifiers(const std::string& field);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_PAYLOADFIELDS_H_
