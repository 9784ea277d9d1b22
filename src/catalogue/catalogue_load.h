// Loading the service's catalogue files into ListWindow's tree.
#pragma once

#include <string_view>

namespace tavelo {

// serviceHost: the service the catalogue files come from.
void LoadCatalogue(std::string_view serviceHost);
void ListWindowCreated(std::string_view serviceHost);
void RefreshClicked(std::string_view serviceHost);

}  // namespace tavelo
