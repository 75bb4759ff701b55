// A past day's granule file that comes back after the import retired it:
// the clock went back into that day once a later day had begun (set back by
// hand, or summer time ending at midnight), and the tracker writes the day
// again from its whole slot file. The day's mark went with the retirement;
// the retired copy still holds every line the import took of the day.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin-shared/guarded_steps.h"
#include "addin/worklog/tallyvane_data_handler.h"
#include "platform/fso/file_system_object.h"
#include "platform/fso/text_stream.h"

std::optional<int32_t> TallyvaneDataHandler::RetiredCopyMark(GuardedSteps& steps, const std::vector<std::string>& lines,
                                                             Date day) {
  platform::fso::FileSystemObject fso;
  if (!fso.FileExists(RetiredFile(day))) return -1;
  std::shared_ptr<platform::fso::TextStream> stream;
  if (!steps.Run("read the retired copy", [&] {
        stream = fso.OpenTextFile(RetiredFile(day), platform::fso::ForReading);
      })) {
    return std::nullopt;
  }
  const std::vector<std::string> retired = ReadLines(*stream);
  // Written again from the slot file, the day begins as it did; what
  // follows the lines it shares with its copy was never read. A file begun
  // afresh shares none.
  const auto shared = std::mismatch(lines.begin(), lines.end(), retired.begin(), retired.end()).first;
  return LastMoment(std::vector<std::string>(lines.begin(), shared), day);
}
