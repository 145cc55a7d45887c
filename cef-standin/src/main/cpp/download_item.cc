/*
 * Rounds received bytes down to a whole percentage; with no known total, a completed download
 * gives 100 and others -1.
 */
#include "download_item.h"

namespace standin {

int DownloadItem::GetPercentComplete() {
  if (!valid_ || facts_.total_bytes <= 0)
    return valid_ && facts_.complete ? 100 : -1;
  return static_cast<int>(facts_.received_bytes * 100 / facts_.total_bytes);
}

}  // namespace standin
