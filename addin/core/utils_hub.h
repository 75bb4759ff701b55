// What the add-in's utilities read of the hub: the string table, the
// configuration constants, the common utilities and Outlook's version. The
// hub implements it over its members; tests give a small stand-in.
#pragma once

#include <string>

class TallyvaneStrings;
class TallyvaneConfig;
class TallyvaneCommonUtils;

class UtilsHub {
 public:
  virtual ~UtilsHub() = default;
  // The hub's mStrings, mConfig and mCommonUtils; null when the hub could
  // not make them (the operation that needs one then fails and logs).
  virtual TallyvaneStrings* Strings() = 0;
  virtual TallyvaneConfig* Config() = 0;
  virtual TallyvaneCommonUtils* CommonUtils() = 0;
  // The Version of the hub's Outlook application; raises when it cannot be
  // read.
  virtual std::string OutlookVersion() = 0;
};
