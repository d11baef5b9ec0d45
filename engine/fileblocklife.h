// Opening, flushing and closing fileblocks (creation is CreateFileBlockCore of
// recordfiles.h).
//
// Open modes: NoLockNet forces ReadOnly, ReadOnly forces SaveMode off. Shared =
// Net while the engine runs with a network driver: every file is opened deny-none;
// otherwise in compatibility mode, which keeps out every other open. Locking =
// Shared and not NoLockNet. The DIA file is needed for Net (unless NoLockNet) and
// for save mode; an open that finds a journal there replays it first. An open
// that is not shared then reads the root page of every key: a root that does not
// hold together fails the open with 10010, as a damaged header does.
//
// Every failure leaves no half-opened fileblock behind; a close that fails
// leaves the fileblock open and usable, so that the caller may try again.
#pragma once

#include <string_view>

#include "engine/fileblock.h"

namespace engine {

void OpenFileBlockCore(FileBlock*& fb, std::string_view name, bool readOnly, bool noLockNet,
                       bool saveMode, bool net);
void FlushFileBlockCore(FileBlock& fb);
void CloseFileBlockCore(FileBlock*& fb);
// Closes every open fileblock once, over a snapshot of the open list; reports
// the first error.
void CloseAllFileBlocks();

}  // namespace engine
