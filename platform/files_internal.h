// Platform-internal: temporary files of unfinished replacing writes.
#pragma once

// Removes the temporary file of every save that did not complete, so a failed
// save leaves only the previous file behind.
void RemoveUnfinishedFiles();
