// The groups a peer subscribes a browser to ("browser_subscribe_"), by name.
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONS_EVENTGROUPNAMES_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONS_EVENTGROUPNAMES_H_

#include <string>

#include "EventGroups.h"

namespace ondrel {

// The bits of "load,nav,...", none for "". Throws std::invalid_argument
// naming an unknown group.
unsigned eventGroupBits(const std::string& payload);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONS_EVENTGROUPNAMES_H_
