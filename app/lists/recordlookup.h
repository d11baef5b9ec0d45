// Looking up one person or one place by name in the record files, for the
// windows that need a record now and then: the file is opened when it is closed
// (and created when it does not exist yet), and closed again afterwards when
// this call opened it.
#pragma once

#include <string_view>

#include "app/charts/chartwindow.h"
#include "model/persons.h"
#include "model/places.h"

namespace app {

// True when the name is stored; rec then holds the record, else it is unchanged.
bool LookUpPerson(std::string_view name, model::PersonRecord& rec);
bool LookUpPlace(std::string_view name, model::PlaceRecord& rec);

// The chart windows' lookups through the persons and places files.
ChartRecords RecordFileChartRecords();

}  // namespace app
