// DOS drive letters on a Linux file system. Each drive is a directory named
// by PCSWEEP_DRIVE_<letter> (PCSWEEP_DRIVE_C and so on); drive C: is the
// root directory unless that variable says otherwise, every other drive is
// absent unless set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pcdos {

// The directory of a drive letter (either case), or nothing when the drive
// does not exist.
std::optional<std::string> driveRoot(char letter);

// A DOS-form or Linux path as a Linux path: a leading drive letter is
// replaced by its directory, backslashes become '/', and doubled
// separators are merged. Nothing when the path names an absent drive.
std::optional<std::string> mapPath(std::string_view path);

// dir + '/' + name, without doubling a separator that dir already ends in.
std::string joinPath(std::string_view dir, std::string_view name);

}  // namespace pcdos
