// The product's registry values for the tracker side.
#include <vector>

#include "common/trace.h"
#include "common/winutils.h"

TV_VERSION_RECORD(winutils_registry_cc)

namespace {

// An open product key, closed when it goes out of scope.
class ProductKey {
 public:
  // key_ is declared before status_, so it is set to null first and the open then fills it; on
  // failure it stays null and the destructor closes nothing.
  ProductKey(HKEY root, REGSAM access) : status_(RegOpenKeyEx(root, kProductKey, 0, access, &key_)) {}
  ~ProductKey() {
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  ProductKey(const ProductKey&) = delete;
  ProductKey& operator=(const ProductKey&) = delete;
  LONG status() const { return status_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG status_;
};

// Reads the value into `buffer`; the text is terminated within it. Traces
// into the caller's scope.
bool readValue(const ProductKey& key, const char* name, std::vector<char>& buffer,
               const TraceFunction& traceFunction_) {
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(buffer.size());
  const LONG rc = RegQueryValueEx(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  // A value that does not fit in the buffer fails here too, as ERROR_MORE_DATA. A wrong type with
  // success traces error code 0.
  if (rc != ERROR_SUCCESS || type != REG_SZ) {
    TRACE(2, "RegQueryValueEx failed on key: " << name << " error code: " << (rc != ERROR_SUCCESS ? rc : 0));
    return false;
  }
  // The terminator goes right after the bytes read, or on the last byte when the value filled the
  // buffer: with 8 bytes, "abc" read with its terminator as 4 bytes puts it at index 4, while 8
  // bytes with none cut the eighth character.
  buffer[size < buffer.size() ? size : buffer.size() - 1] = '\0';
  buffer.back() = '\0';
  TRACE(1, "retrieved " << name << "=" << buffer.data());
  return true;
}

bool openForReading(const ProductKey& key, const char* name, const TraceFunction& traceFunction_) {
  if (key.status() == ERROR_SUCCESS) return true;
  TRACE(2, "RegOpenKeyEx failed on key: " << name << " error code: " << key.status());
  return false;
}

}  // namespace

bool winGetRegistryKey(const char* name, char* buffer, DWORD size, HKEY root) {
  TRACE_FUNCTION("[winutils]", "winGetRegistryKey");
  // buffer[0] is cleared first, so every later failure leaves an empty text.
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = '\0';
  const ProductKey key(root, KEY_READ);
  if (!openForReading(key, name, traceFunction_)) return false;
  // A copy of the caller's size, so that on success exactly size bytes are copied back and the
  // terminator set in readValue comes along.
  std::vector<char> text(size, '\0');
  if (!readValue(key, name, text, traceFunction_)) return false;
  std::copy(text.begin(), text.end(), buffer);
  return true;
}

bool winGetRegistryText(const char* name, std::string& text, HKEY root) {
  TRACE_FUNCTION("[winutils]", "winGetRegistryText");
  const ProductKey key(root, KEY_READ);
  if (!openForReading(key, name, traceFunction_)) return false;
  // Asks the size first; a value that grows in between is asked again.
  for (;;) {
    DWORD type = 0;
    DWORD size = 0;
    const LONG rc = RegQueryValueEx(key.get(), name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS || type != REG_SZ) {
      TRACE(2, "RegQueryValueEx failed on key: " << name << " error code: " << (rc != ERROR_SUCCESS ? rc : 0));
      return false;
    }
    // One byte more than the reported size, kept out of the read (got is size), so a value stored
    // without a terminator still ends in the '\0' set below.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    const LONG read =
        RegQueryValueEx(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &got);
    // The value grew between the two calls; the size is asked again.
    if (read == ERROR_MORE_DATA) continue;
    if (read != ERROR_SUCCESS || type != REG_SZ) {
      TRACE(2, "RegQueryValueEx failed on key: " << name << " error code: " << (read != ERROR_SUCCESS ? read : 0));
      return false;
    }
    buffer.back() = '\0';
    text = buffer.data();
    TRACE(1, "retrieved " << name << "=" << text);
    return true;
  }
}

bool winSetRegistryKey(const char* name, const char* text) {
  TRACE_FUNCTION("[winutils]", "winSetRegistryKey");
  TRACE(1, "set " << name << "=" << text);
  const ProductKey key(HKEY_CURRENT_USER, KEY_WRITE);
  if (key.status() != ERROR_SUCCESS) return false;
  // The size counts the terminator, as REG_SZ stores it: "abc" gives 4. The key is always the
  // current user's, whatever key the readers used.
  const DWORD size = static_cast<DWORD>(std::char_traits<char>::length(text) + 1);
  return RegSetValueEx(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size) == ERROR_SUCCESS;
}
