#pragma once
// The catalogue database image that the program carries: a complete SQLite
// database file, written out to disk when the configuration tool opens.
#include <cstddef>
#include <string_view>

namespace resources {

std::string_view CatalogueImage();

}  // namespace resources
