// The save-mode journal in the DIA file (layout in format.h). Before a change
// touches an index page or a header, the old contents are appended; the journal
// reaches the disk before the first page it protects; when the change is on disk
// the journal is cut back to its one reserved byte. A journal found later is
// replayed, which puts every page and header back as it was before the change.
//
// A fileblock that is network-shared (NetShared) gets no commits from here; the
// network layer governs it.
#pragma once

#include <cstdint>

#include "engine/fileblock.h"
#include "engine/format.h"

namespace engine {

struct PageDescriptor;

// Appends a header record (tag 1000) at the DIA file's current position.
void JournalHeader(FileBlock& fb, int k, const uint8_t image[kHeaderImageSize], int32_t freeLink);
// Appends records built by the caller, in one write.
void JournalRecords(FileBlock& fb, const uint8_t* records, size_t size);
// Appends the image of the page in the buffer and marks it Journalled.
void JournalPage(PageDescriptor* d);
// Commits the DIA file; with toEnd, a commit that had to reopen the file moves
// the position back to its end.
void CommitJournal(FileBlock& fb, bool toEnd);
// Cuts the journal back to 1 byte (committed when unshared).
void EndJournal(FileBlock& fb);
void CommitData(FileBlock& fb);
void CommitIndex(FileBlock& fb);
void WriteDataHeaderAndCommit(FileBlock& fb);
// Creates an empty journal (one byte).
void CreateDiaFile(FileRec& f);
// Replays the journal and empties it. Refused on a read-only fileblock (10430);
// a record that does not fit the fileblock (a key number, a page number outside
// 1..the last page group, a header of another shape or one that does not hold
// together in the file, a page that does not hold together) ends it with 10180. A
// replay that completes ends UndoPending.
void ReplayJournalFile(FileBlock& fb);

// The end of a save-mode key or record operation: on success the journal is
// ended; after a failure with an error the change is undone (the journal
// replayed, the headers taken from the disk), and an undo that succeeds turns the
// failure into undoneError (10001..10004). A failure without an error number (an
// entry that exists or is missing) just ends the journal. A journal that cannot
// be ended is undone as well. An undo that fails (10180) keeps the journal and
// leaves the fileblock UndoPending.
void FinishSaveModeOperation(FileBlock& fb, int16_t undoneError);

// The start of every change: a fileblock whose undo failed is undone again
// first. False, with 10180, while that fails: the change is refused and the
// journal kept for the next open (or, network-shared, for the next lock; such
// a fileblock is undone only while it holds the write lock, and its unlock
// leaves the journal in place of the station table).
bool RepairBeforeChange(FileBlock& fb);

}  // namespace engine
