// Our own reading of a 4-channel MOD module's structure, made before the
// module player gets the bytes: a damaged module is no music at all, never
// something the player reads or plays past its end.
#pragma once
#include <string>

// Whether bytes are a whole 4-channel module (31 samples, the tag "M.K.",
// "M!K!", "4CHN" or "FLT4"): a song of 1 to 128 positions naming patterns that
// are all in the file, notes that name samples there are, jumps and breaks
// that land inside the song, and sample data, loops, volumes and finetunes
// that stay inside their samples and ranges. why says what is wrong.
bool CheckModuleLayout(const std::string& bytes, std::string& why);
