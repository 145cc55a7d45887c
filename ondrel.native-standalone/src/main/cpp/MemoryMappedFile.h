// A frame buffer file created by the Java peer, mapped shared and writable
// for the life of the object. The host never creates, resizes or deletes it.
#ifndef ONDREL_NATIVE_STANDALONE_MEMORYMAPPEDFILE_H_
#define ONDREL_NATIVE_STANDALONE_MEMORYMAPPEDFILE_H_

#include <cstdint>
#include <string>
#include <system_error>

namespace ondrel {

class MemoryMappedFile {
 public:
  // Maps the first |size| bytes of the existing file at |path|. Throws a
  // std::system_error when the path holds a NUL byte, the file cannot be
  // opened, is shorter than |size|, has holes its filesystem has no
  // room for, or cannot be mapped.
  MemoryMappedFile(const std::string& path, uint64_t size);
  MemoryMappedFile(const MemoryMappedFile&) = delete;
  MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;
  ~MemoryMappedFile();

  // "text: <description of errno>", carrying errno in the generic category.
  static std::system_error createLastErrorException(const std::string& text);

  // Copies |length| bytes (at most the mapped size) to the start of the
  // mapping. False when the file has lost its backing meanwhile: the peer
  // truncated it, or its filesystem has no room left for it.
  bool write(const void* source, uint64_t length);
  // The same at |offset|, and the other way round: only the part of the
  // range inside the mapping is copied (a frame larger than the file is cut,
  // as by |write|), the rest of what is read is zeros.
  bool writeAt(uint64_t offset, const void* source, uint64_t length);
  bool readAt(uint64_t offset, void* target, uint64_t length);

  void* getBuffer() { return buffer; }
  const void* getBuffer() const { return buffer; }
  uint64_t getSize() const { return size; }

 private:
  // How many of |length| bytes at |offset| lie in the mapping.
  uint64_t inside(uint64_t offset, uint64_t length) const;

  const uint64_t size;
  void* buffer;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_MEMORYMAPPEDFILE_H_
