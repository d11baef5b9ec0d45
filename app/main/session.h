// What the user chose and picked during the run, shared by the dialogs that
// choose persons and places and the lists they open.
#pragma once

#include <string>

#include "model/countedstring.h"
#include "model/persons.h"
#include "model/places.h"
#include "platform/base/kitdate.h"

namespace app {

struct SessionState {
  // What each choose dialog holds while it runs and hands back to its caller.
  model::CountedString<30> TransitName;
  model::CountedString<30> TransitPlace;
  platform::KitDate TransitDate;
  model::CountedString<30> PartnerHimName;
  model::CountedString<30> PartnerHerName;
  model::CountedString<30> RadixName;
  // The person and the place the record dialogs show on opening, and the ones
  // chosen with OK.
  model::CountedString<30> CurrentPersonName;
  model::CountedString<30> CurrentPlaceName;
  // On entry the name a list opens at; after a pick the picked name, empty when
  // nothing was picked. At most 30 characters.
  std::string PickedPlaceName;
  std::string PickedPersonName;
  // The lists' own record buffers (the dialogs' PlaceBuffer and PersonBuffer stay
  // untouched).
  model::PlaceRecord ListPlaceBuffer;
  model::PersonRecord ListPersonBuffer;
};
inline SessionState Session;

}  // namespace app
