/*
 * Walks the DER structure of a certificate far enough to collect the names of its issuer and
 * subject. ReadX509Names steps through the outer sequences with Next, which hands out one element
 * at a time, and passes the two name elements to ReadName. ReadName picks out three kinds of
 * attribute and has TextOf turn their values into strings. The elements are views into the
 * caller's bytes, while the resulting names own their text.
 */
#include "x509_names.h"

#include <optional>

namespace standin {
namespace {

constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kExplicitVersion = 0xA0;
constexpr uint8_t kBmpString = 0x1E;

// Does not own |value|: it points into the certificate's bytes, which must outlive it.
struct Tlv {
  uint8_t tag;
  const uint8_t* value;
  size_t size;
};

// Reads one element at |at| of [at, end), moving |at| past it.
std::optional<Tlv> Next(const uint8_t*& at, const uint8_t* end) {
  // Every read is checked against |end| first. A failed call may already have moved |at|, but
  // never past |end|, so calling again stays within bounds.
  if (end - at < 2)
    return std::nullopt;
  const uint8_t tag = *at++;
  size_t size = *at++;
  // The long form: the low seven bits count the length bytes that follow, so 82 01 2C means 300. A
  // count of zero, the indefinite form, is not allowed in DER and is refused.
  if (size & 0x80) {
    const size_t bytes = size & 0x7F;
    if (bytes == 0 || bytes > 4 || static_cast<size_t>(end - at) < bytes)
      return std::nullopt;
    size = 0;
    for (size_t i = 0; i < bytes; ++i)
      size = (size << 8) | *at++;
  }
  // Compared with the bytes left, rather than by adding |size| to the pointer, which could run
  // past the buffer.
  if (static_cast<size_t>(end - at) < size)
    return std::nullopt;
  Tlv tlv{tag, at, size};
  at += size;
  return tlv;
}

// Only BMPString is converted; the bytes of other string types are copied as they are.
std::string TextOf(const Tlv& value) {
  if (value.tag != kBmpString)
    return std::string(reinterpret_cast<const char*>(value.value), value.size);
  // UTF-16BE of the basic plane, as UTF-8.
  std::string text;
  // Takes two bytes per character and ignores an odd last one. Example: 20 AC becomes E2 82 AC.
  for (size_t i = 0; i + 1 < value.size; i += 2) {
    const unsigned c = (value.value[i] << 8) | value.value[i + 1];
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

// Name ::= SEQUENCE OF SET OF SEQUENCE { type OID, value string }
bool ReadName(const Tlv& name, X509Name& out) {
  if (name.tag != kSequence)
    return false;
  const uint8_t* at = name.value;
  const uint8_t* end = name.value + name.size;
  while (at < end) {
    auto set = Next(at, end);
    if (!set || set->tag != kSet)
      return false;
    const uint8_t* in = set->value;
    const uint8_t* set_end = set->value + set->size;
    // A set may hold several attributes, so each one is read.
    while (in < set_end) {
      auto pair = Next(in, set_end);
      if (!pair || pair->tag != kSequence)
        return false;
      const uint8_t* p = pair->value;
      const uint8_t* p_end = pair->value + pair->size;
      auto type = Next(p, p_end);
      auto value = Next(p, p_end);
      if (!type || !value || type->tag != kOid)
        return false;
      // id-at: 2.5.4.x
      if (type->size != 3 || type->value[0] != 0x55 || type->value[1] != 0x04)
        continue;
      // A repeated common name replaces the earlier one, while organizations and units are
      // collected in the order of the certificate.
      switch (type->value[2]) {
        case 0x03:
          out.common_name = TextOf(*value);
          break;
        case 0x0A:
          out.organizations.push_back(TextOf(*value));
          break;
        case 0x0B:
          out.units.push_back(TextOf(*value));
          break;
        default:
          break;
      }
    }
  }
  return true;
}

}  // namespace

std::string X509Name::DisplayName() const {
  if (!common_name.empty())
    return common_name;
  if (!organizations.empty())
    return organizations.front();
  return units.empty() ? std::string() : units.front();
}

bool ReadX509Names(const std::vector<uint8_t>& der, X509Name& subject, X509Name& issuer) {
  subject = {};
  issuer = {};
  const uint8_t* at = der.data();
  const uint8_t* end = der.data() + der.size();
  // Certificate ::= SEQUENCE { tbsCertificate SEQUENCE { [0] version,
  //   serialNumber, signature, issuer, validity, subject, ... }, ... }
  auto certificate = Next(at, end);
  if (!certificate || certificate->tag != kSequence)
    return false;
  at = certificate->value;
  end = certificate->value + certificate->size;
  auto tbs = Next(at, end);
  if (!tbs || tbs->tag != kSequence)
    return false;
  at = tbs->value;
  end = tbs->value + tbs->size;
  auto field = Next(at, end);
  // The version is optional: when it is absent, the first element is already the serial number,
  // and reading another would shift all the fields after it.
  if (field && field->tag == kExplicitVersion)
    field = Next(at, end);  // The serial number.
  // These fields are known only by their position, so the order of the calls must match the
  // certificate's. A missing one is caught in the joint check below.
  auto signature = Next(at, end);
  auto issuer_name = Next(at, end);
  auto validity = Next(at, end);
  auto subject_name = Next(at, end);
  if (!field || !signature || !issuer_name || !validity || !subject_name ||
      !ReadName(*issuer_name, issuer) || !ReadName(*subject_name, subject)) {
    // ReadName may have filled part of a name before it failed, so both are emptied again.
    subject = {};
    issuer = {};
    return false;
  }
  return true;
}

}  // namespace standin
