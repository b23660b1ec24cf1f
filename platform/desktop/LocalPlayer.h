#pragma once

#include <string>

// The name the local player goes by: the user's login name, or "Player" where there is none.
std::string LocalPlayerName();
