/*
 * Both lookups hand their file's open flag and its open, close and find functions to one template,
 * and RecordFileChartRecords wraps the two for the chart windows.
 */
#include "app/lists/recordlookup.h"

#include "engine/error_state.h"

namespace app {

namespace {

template <typename Record, typename Find>
bool LookUp(bool& fileOpen, void (*open)(), void (*close)(), Find find, std::string_view name,
            Record& rec) {
  const bool wasOpen = fileOpen;
  if (!wasOpen) {
    open();
    // A file that cannot be opened gives false with rec untouched, and there is nothing to close.
    if (!fileOpen) return false;
  }
  find(name, rec);
  // DbOk is shared state, so the result of find is taken before close() runs and could change it.
  const bool found = engine::DbOk;
  if (!wasOpen) close();
  return found;
}

}  // namespace

bool LookUpPerson(std::string_view name, model::PersonRecord& rec) {
  return LookUp(model::PersonFileOpen, model::OpenPersonFile, model::ClosePersonFile,
                model::FindPerson, name, rec);
}

bool LookUpPlace(std::string_view name, model::PlaceRecord& rec) {
  return LookUp(model::PlaceFileOpen, model::OpenPlaceFile, model::ClosePlaceFile, model::FindPlace,
                name, rec);
}

ChartRecords RecordFileChartRecords() {
  ChartRecords records;
  records.FindPerson = [](std::string_view name, ChartPerson& person) {
    return LookUpPerson(name, person);
  };
  records.FindPlace = [](std::string_view name, ChartPlace& place) {
    return LookUpPlace(name, place);
  };
  return records;
}

}  // namespace app
