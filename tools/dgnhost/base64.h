// Bytes in base64, for the data URIs of a picture's embedded images.
#pragma once

#include <string>
#include <vector>

namespace dgnhost {

std::string Base64(const std::vector<unsigned char>& bytes);

} // namespace dgnhost
