// The engine's error state: one set for the whole program, reset at the start of
// every engine call, left behind for the caller to test.
#pragma once

#include <cstdint>

namespace engine {

inline bool DbOk = true;               // the current engine call has not failed
inline int16_t DbError = 0;            // number of the failure (errors.h), 0 when none
inline uint16_t FirstDosError = 0;     // DOS code of the first failed file call
inline uint16_t FirstDosFunction = 0;  // DOS function word of that call
// Set where a drive that is not ready or a sharing conflict turns into an error
// return; the file layer's critical-error check reports and clears them.
inline uint8_t CritDriveNotReady = 0;
inline uint8_t CritAccessFailed = 0;
// The network driver's handler is in place (from DbInit to the driver's exit):
// it takes a drive that is not ready for a failed access, before the engine's own
// handler sees it, so that an initialised engine reports it as 10140.
inline bool CritDriverHandler = false;

struct ErrorState {
  bool ok;
  int16_t error;
  uint16_t firstDosError;
  uint16_t firstDosFunction;
};

inline void ResetDbError() {
  DbOk = true;
  DbError = 0;
  CritDriveNotReady = 0;
  CritAccessFailed = 0;
  FirstDosError = 0;
  FirstDosFunction = 0;
}

// The one place a failure is recorded.
inline void SetDbError(int16_t number) {
  DbOk = false;
  DbError = number;
}

inline ErrorState SaveErrorState() { return {DbOk, DbError, FirstDosError, FirstDosFunction}; }

inline void RestoreErrorState(const ErrorState& s) {
  DbOk = s.ok;
  DbError = s.error;
  FirstDosError = s.firstDosError;
  FirstDosFunction = s.firstDosFunction;
}

// Runs f (a clean-up or a probe) without letting it change the error state. f
// starts from a clean state: every layer skips its work once DbOk is false, so
// under an earlier failure f would do nothing.
template <typename F>
void Quietly(F f) {
  const ErrorState keep = SaveErrorState();
  ResetDbError();
  f();
  RestoreErrorState(keep);
}

}  // namespace engine
