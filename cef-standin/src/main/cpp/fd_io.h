// Writing whole buffers to descriptors.
#ifndef CEF_STANDIN_SRC_FD_IO_H_
#define CEF_STANDIN_SRC_FD_IO_H_

#include <string>

namespace standin {

// Writes all of |data|, retrying after interruptions; false on failure.
bool WriteAll(int fd, const std::string& data);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_FD_IO_H_
