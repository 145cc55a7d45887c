// What an embedder answers about a download, and does to one running.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCOMMANDS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCOMMANDS_H_

namespace ondrel {

// Saved to a path, asked of the user with a "Save as" dialog, or not at all.
enum class DownloadAnswer { kSave, kAsk, kCancel };
enum class DownloadControl { kCancel, kPause, kResume };

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCOMMANDS_H_
