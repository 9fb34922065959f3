// engine/data_folder.h: keeping what the program writes in its data folder.
//
// On a desktop or a phone the folder is the disk, and a file written is kept. In the browser it is a copy
// in memory of what the page's IndexedDB holds (engine/web), loaded before the program starts and written
// back when told. So whoever writes a file there that must survive (a store save, a leaderboard row, an
// event line) calls DataFolderWritten() after it, on the main thread; the platform's flush
// (engine/platform.h) may run later: the browser's is asynchronous and coalesces calls close together.
#pragma once

namespace engine {

void DataFolderWritten();

} // namespace engine
