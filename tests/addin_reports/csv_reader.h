// A strict RFC 4180 reader for checking the report's CSV files: records end
// in CR LF, quoted fields may hold commas, CR, LF and doubled quotes.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Returns each record as its list of fields and throws runtime_error on any break of the format.
// Empty text gives no records. For example, a,"b,c" followed by CR LF gives one record, {"a",
// "b,c"}.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  size_t i = 0;
  bool at_field_start = true;
  while (i < text.size()) {
    if (at_field_start && text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) throw std::runtime_error("unclosed quote");
        if (text[i] == '"') {
          // A doubled quote inside quotes stands for one quote character. A lone quote closes the
          // field.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      at_field_start = false;
      // After a closing quote only a comma, a CR or the end of the text may follow.
      if (i < text.size() && text[i] != ',' && text[i] != '\r') throw std::runtime_error("text after a quote");
      continue;
    }
    if (text[i] == ',') {
      record.push_back(field);
      field.clear();
      at_field_start = true;
      ++i;
    } else if (text[i] == '\r') {
      // A CR must be followed by LF.
      if (i + 1 >= text.size() || text[i + 1] != '\n') throw std::runtime_error("bare CR");
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      at_field_start = true;
      i += 2;
    } else if (text[i] == '"' || text[i] == '\n') {
      throw std::runtime_error("quote or LF in a bare field");
    } else {
      field += text[i++];
      at_field_start = false;
    }
  }
  // Text left over without a closing CR LF is an error.
  if (!record.empty() || !field.empty()) throw std::runtime_error("last record without CR LF");
  return records;
}
