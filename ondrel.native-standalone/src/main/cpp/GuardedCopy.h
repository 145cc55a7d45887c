// A copy into memory mapped from a file that someone else may truncate. A
// store into a page the file no longer backs (the file was cut short, or
// its filesystem is full and the page was a hole) raises SIGBUS, which
// would end the process; here it ends only the copy.
#ifndef ONDREL_NATIVE_STANDALONE_GUARDEDCOPY_H_
#define ONDREL_NATIVE_STANDALONE_GUARDEDCOPY_H_

#include <cstddef>

namespace ondrel {

// Copies |length| bytes from |source| to |target|, either of which lies in
// a shared file mapping. False when the mapping lost its backing partway;
// the bytes up to the fault are copied. Any thread; SIGBUS outside a
// guarded copy keeps its usual effect.
bool guardedCopy(void* target, const void* source, size_t length);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_GUARDEDCOPY_H_
