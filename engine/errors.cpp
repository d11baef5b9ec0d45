#include "engine/errors.h"

namespace engine {

namespace {

// The texts as stored: \x81 is the DOS code of "ü".
const char* GermanText(int16_t n) {
  if (n >= 10001 && n <= 10009) return "Schwerer IO-Fehler im Save-Modus";
  if (n >= 10340 && n <= 10342) return "Fileblock Unlock-Versuch gescheitert";
  switch (n) {
    case 9900:
      return "Falscher Pfadname";
    case 9901:
      return "Zu viele offene Dateien";
    case 9902:
      return "Momentanes Directory ist voll";
    case 9903:
      return "Datei nicht gefunden";
    case 9904:
      return "Falsche Dateikennzeichnung (Handle)";
    case 9905:
      return "Leseanforderung mehr als 64K Bytes";
    case 9906:
      return "Schreibanforderung mehr als 64K Bytes";
    case 9908:
      return "Falscher Zugriffscode (open handle)";
    case 10000:
      return "Seitenpuffer ist kleiner als MaxHeight";
    case 10010:
      return "Dateidefekt, der durch Reo zu beheben ist";
    case 10020:
      return "Datensatz kleiner als 22 Bytes";
    case 10030:
    case 10090:
    case 10100:
    case 10356:
      return "Zu wenig Speicherplatz (Fileblock)";
    case 10040:
      return "Nicht genug Speicher vorhanden";
    case 10050:
      return "Falsche Anzahl Keys";
    case 10055:
    case 10125:
      return "Key zu lang";
    case 10060:
      return "Zu viele Keys oder Datei-Lesefehler";
    case 10070:
      return "Datei-Lesefehler";
    case 10075:
      return "Datei-Schreibfehler";
    case 10080:
      return "Fileblock nicht offen";
    case 10110:
      return "Laufwerk nicht bereit";
    case 10120:
      return "PageSize nicht zutreffend";
    case 10121:
      return "MaxKeyLen zu klein";
    case 10130:
    case 10135:
      return "Record 0 darf nicht benutzt werden";
    case 10140:
      return "Zugriff verweigert, undefinierter Fehler";
    case 10150:
      return "Zu wenig Handles (Flush im Netz)";
    case 10160:
      return "Fileblock nicht korrekt geschlossen";
    case 10164:
      return "Falsche Key-Nummer";
    case 10170:
      return "Konsistenz des Fileblocks in Gefahr";
    case 10180:
      return "Reparatur-Versuch des Fileblocks gescheitert";
    case 10190:
      return "DOS-Version 3.3 notwendig";
    case 10191:
      return "Zu wenig Speicher f\x81r neue Dateitabelle";
    case 10192:
      return "Init. der neuen Dateitabelle gescheitert";
    case 10200:
      return "Kein passender Key gefunden";
    case 10205:
      return "Datensatz momentan gesperrt";
    case 10210:
      return "Dieser und kein nachfolgender Key vorhanden";
    case 10220:
      return "Zu entfernender Key nicht gefunden";
    case 10230:
      return "Doppelter Key kann nicht eingetragen werden";
    case 10240:
    case 10250:
      return "Kein nachfolgender Key gefunden";
    case 10245:
    case 10260:
      return "Kein kleinerer Key gefunden";
    case 10255:
    case 10265:
      return "Sequentieller Zugriff nicht erlaubt";
    case 10270:
      return "Keinen passenden Key mit dieser Ref gefunden";
    case 10280:
    case 10285:
      return "Index leer";
    case 10306:
      return "Zu viele Fileblock-Zugriffe";
    case 10310:
      return "Netz-Initialisierungs-Fehler";
    case 10315:
      return "Netz-Deinitialisierungs-Fehler";
    case 10322:
    case 10323:
      return "Close des Fileblocks wegen Lock fehlgeschlagen";
    case 10330:
      return "Fileblock Lock-Versuch gescheitert";
    case 10332:
      return "Fileblock Readlock-Versuch gescheitert";
    case 10335:
      return "Datensatz Lock-Versuch gescheitert";
    case 10337:
      return "Zuwenig Speicherplatz f\x81r Datensatz-Lock";
    case 10345:
      return "Datensatz Unlock-Versuch gescheitert";
    case 10355:
    case 10397:
    case 10399:
      return "Ein Lock verhindert die Operation";
    case 10398:
      return "Operation erfordert einen File-Lock";
    case 10410:
      return "Daten-Datei nicht gefunden";
    case 10411:
      return "Puffer wegen zu wenig Heap nicht erstellt";
    case 10412:
      return "Datensatz mehr als 64K Bytes";
    case 10415:
      return "Datensatz-Anzahl zu hoch";
    case 10420:
    case 10425:
      return "Relative Position oder Scalierung falsch";
    case 10430:
      return "Reparatur wegen \"read only\" gescheitert";
    case 10435:
      return "Baumseite mehr als 16K";
    case 10440:
      return "Dialogdatei wegen \"read only\" gescheitert";
    case 10445:
      return "Kein Fileblock vorhanden";
    case 10446:
      return "Rekursiver Aufruf der Dateiverwaltung";
    case 10447:
      return "Entfernen eines akt. Puffers nicht erlaubt";
    case 10450:
      return "Initialisierung bereits geschehen";
    case 10455:
      return "Initialisierung noch nicht geschehen";
    case 10460:
      return "Reorganisation abgebrochen";
    default:
      return "";
  }
}

}  // namespace

std::string DbErrorTextIn(uint8_t language, int16_t number) {
  if (language != 1) return {};
  return GermanText(number);
}

std::string DbErrorText(int16_t number) { return DbErrorTextIn(kErrorLanguage, number); }

int DbErrorClassOf(int16_t n) {
  if (n == 0) return 0;
  if (n == 9900 || n == 9903 || (n >= 10200 && n <= 10299) || n == 10410) return 1;
  switch (n) {
    case 10110:
    case 10306:
    case 10330:
    case 10332:
    case 10335:
    case 10355:
    case 10397:
    case 10399:
      return 2;
    default:
      break;
  }
  if (n >= 10001 && n <= 10009) return 3;
  return 4;
}

}  // namespace engine
