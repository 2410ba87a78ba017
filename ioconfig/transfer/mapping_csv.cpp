#include "ioconfig/transfer/mapping_csv.h"

namespace ioconfig {

// Least form: the two mapping files are not written yet.
void ExportMappingCsv(const Connections& /*db*/, const std::string& /*folder*/, int /*systemId*/, CString* /*problem*/) {}

}  // namespace ioconfig
