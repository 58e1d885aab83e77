#pragma once

#include "service/TrdmControleSenha.h"

namespace cs::cli {

// Adds the demo data set (policy row, groups, operators with branch
// permissions and known passwords, some history) where it is missing.
// Returns true when anything was added. See the README for the passwords.
bool addDemoData(service::TrdmControleSenha& rdm);

}  // namespace cs::cli
