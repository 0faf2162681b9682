// The background music as a module, samples and all.
#pragma once
#include "mod_file.h"

namespace music {
mod::Module MakeSong();
}
