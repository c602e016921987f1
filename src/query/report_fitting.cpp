#include "query/report_fitting.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "cJSON.h"
#include "query/diagnostic_log.h"
#include "query/query_platform.h"
#include "query/report_printer.h"
#include "query/shortenable_lists.h"

namespace {

// ", " between two items of an array.
constexpr long long kSeparatorUnits = 2;
// The root with no member, "{\n}", and the terminator.
constexpr long long kEmptyRootUnits = 3 + 1;
constexpr size_t kNoList = static_cast<size_t>(-1);
// The fewest items a shortened list keeps (see the README): every list of
// the report that has items keeps at least one, so that a shortened report
// is still a report of the same form; a section whose lists at one item do
// not fit is left out instead.
constexpr size_t kFewestKept = 1;

// UTF-16 units of printed text, which holds whole characters only, so that
// the units of two texts add up to those of the two side by side.
long long TextUnits(const char* text) {
  size_t length = strlen(text);
  if (length == 0) return 0;
  return MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
}

// Units of the whole report, terminator included; -1 for no text.
long long ReportUnits(const char* text) { return text != nullptr ? TextUnits(text) + 1 : -1; }

// One offered list found in the tree, measured once: its items in the order
// they stay and the units of the first k of them, separators included. A
// list may stand inside an item of another (an adapter's addresses in the
// adapter list): it is then `parent`'s item `parentItem`.
struct MeasuredList {
  ShortenableList* offer;
  size_t section;  // the root member it stands in
  size_t parent;  // the offered list around it, or kNoList
  size_t parentItem;  // the item of `parent` that holds it
  int depth;  // where its items are printed
  size_t items;
  size_t* order;
  size_t* rank;  // rank[i]: the place of item i in `order`
  long long* units;  // units[k]: the first k items of `order`, each with a separator
  long long countUnits;  // of its "count" as printed, 0 without one
  bool* keep;
  bool live;  // still in the tree at the chosen length
};

// The list's printed items (brackets apart) when it keeps `k` of them.
long long KeptUnits(const MeasuredList& list, size_t k) {
  if (k > list.items) k = list.items;
  return k == 0 ? 0 : list.units[k] - kSeparatorUnits;
}

long long NumberUnits(double value) {
  char text[64];
  FormatReportNumber(text, sizeof text, value);
  return static_cast<long long>(strlen(text));
}

// What cutting the list to `k` items saves, its "count" (set to k) included.
long long Saving(const MeasuredList& list, size_t k) {
  if (k >= list.items) return 0;
  long long count = list.offer->count != nullptr ? list.countUnits - NumberUnits(static_cast<double>(k)) : 0;
  return KeptUnits(list, list.items) - KeptUnits(list, k) + count;
}

// A member of the root: the units of its line ("\tKEY:\tVALUE\n").
struct MeasuredSection {
  cJSON* item;
  long long units;
  bool kept;
};

struct Fitting {
  cJSON* root;
  MeasuredSection* sections = nullptr;
  size_t sectionCount = 0;
  MeasuredList* lists = nullptr;
  size_t listCount = 0;
  size_t capacity = 0;
  const cJSON** offered = nullptr;  // the offered arrays, sorted, for lookups
  bool failed = false;  // memory ran out: only whole sections can go
};

void FreeFitting(Fitting& fitting) {
  for (size_t i = 0; i < fitting.listCount; ++i) query_platform::free(fitting.lists[i].order);
  query_platform::free(fitting.lists);
  query_platform::free(fitting.sections);
  query_platform::free(fitting.offered);
}

bool SortOffers(Fitting& fitting) {
  size_t n = OfferedListCount();
  if (n == 0) return true;
  fitting.offered = static_cast<const cJSON**>(query_platform::malloc(n * sizeof(const cJSON*)));
  if (fitting.offered == nullptr) return false;
  ShortenableList* offers = OfferedLists();
  for (size_t i = 0; i < n; ++i) fitting.offered[i] = offers[i].list;
  std::sort(fitting.offered, fitting.offered + n);
  return true;
}

ShortenableList* OfferOf(const Fitting& fitting, const cJSON* array) {
  size_t n = OfferedListCount();
  if (fitting.offered == nullptr || !std::binary_search(fitting.offered, fitting.offered + n, array)) return nullptr;
  ShortenableList* offers = OfferedLists();
  for (size_t i = 0; i < n; ++i)
    if (offers[i].list == array) return &offers[i];
  return nullptr;
}

// Orders the items heaviest first (ties in list order) when the offer
// weighs each of them, and measures each once.
bool Measure(MeasuredList& list) {
  size_t n = list.items;
  size_t bytes = 2 * n * sizeof(size_t) + (2 * n + 1) * sizeof(long long) + n * sizeof(bool);
  char* block = static_cast<char*>(query_platform::malloc(bytes));
  if (block == nullptr) return false;
  list.order = reinterpret_cast<size_t*>(block);
  list.rank = list.order + n;
  list.units = reinterpret_cast<long long*>(block + 2 * n * sizeof(size_t));
  long long* itemUnits = list.units + n + 1;
  list.keep = reinterpret_cast<bool*>(itemUnits + n);

  size_t i = 0;
  for (const cJSON* item = list.offer->list->child; item != nullptr && i < n; item = item->next, ++i) {
    char* text = PrintReportItem(item, list.depth);
    if (text == nullptr) return false;
    itemUnits[i] = TextUnits(text) + kSeparatorUnits;
    FreeReportText(text);
    list.order[i] = i;
  }
  const ListItemWeight* weights = list.offer->weightCount == n ? list.offer->weights : nullptr;
  if (weights != nullptr) {
    std::sort(list.order, list.order + n, [weights](size_t a, size_t b) {
      if (weights[a].first != weights[b].first) return weights[a].first > weights[b].first;
      if (weights[a].second != weights[b].second) return weights[a].second > weights[b].second;
      return a < b;
    });
  }
  list.countUnits = list.offer->count != nullptr ? NumberUnits(list.offer->count->valuedouble) : 0;
  list.units[0] = 0;
  for (size_t k = 0; k < n; ++k) {
    list.units[k + 1] = list.units[k] + itemUnits[list.order[k]];
    list.rank[list.order[k]] = k;
  }
  return true;
}

bool AddList(Fitting& fitting, ShortenableList* offer, size_t section, size_t parent, size_t parentItem, int depth) {
  if (fitting.listCount == fitting.capacity) {
    size_t capacity = fitting.capacity ? fitting.capacity * 2 : 16;
    auto* grown = static_cast<MeasuredList*>(query_platform::malloc(capacity * sizeof(MeasuredList)));
    if (grown == nullptr) return false;
    if (fitting.listCount != 0) memcpy(grown, fitting.lists, fitting.listCount * sizeof(MeasuredList));
    query_platform::free(fitting.lists);
    fitting.lists = grown;
    fitting.capacity = capacity;
  }
  MeasuredList& list = fitting.lists[fitting.listCount++];
  list =
      MeasuredList{offer,   section, parent,  parentItem, depth,   static_cast<size_t>(cJSON_GetArraySize(offer->list)),
                   nullptr, nullptr, nullptr, 0,          nullptr, true};
  return Measure(list);
}

// Finds the offered lists under `item`, printed at `depth`, in the order
// they are printed: a list always before the lists inside its items.
void FindLists(Fitting& fitting, const cJSON* item, int depth, size_t section, size_t parent, size_t parentItem) {
  if (fitting.failed) return;
  if (cJSON_IsArray(item)) {
    ShortenableList* offer = OfferOf(fitting, item);
    if (offer != nullptr) {
      if (!AddList(fitting, offer, section, parent, parentItem, depth + 1)) {
        fitting.failed = true;
        return;
      }
      size_t self = fitting.listCount - 1, i = 0;
      for (const cJSON* child = item->child; child != nullptr; child = child->next, ++i)
        FindLists(fitting, child, depth + 1, section, self, i);
      return;
    }
  }
  for (const cJSON* child = item->child; child != nullptr; child = child->next)
    FindLists(fitting, child, depth + 1, section, parent, parentItem);
}

// The units of each member of the root, printed on its own.
bool MeasureSections(Fitting& fitting) {
  size_t n = static_cast<size_t>(cJSON_GetArraySize(fitting.root));
  if (n == 0) return true;
  fitting.sections = static_cast<MeasuredSection*>(query_platform::malloc(n * sizeof(MeasuredSection)));
  if (fitting.sections == nullptr) return false;
  for (cJSON* member = fitting.root->child; member != nullptr; member = member->next) {
    char* text = PrintReportItem(member, 1);
    if (text == nullptr) return false;
    // A tab, the quoted key, a colon, a tab, the value and a line feed.
    long long units = 1 + static_cast<long long>(strlen(member->string)) + 2 + 1 + 1 + TextUnits(text) + 1;
    FreeReportText(text);
    fitting.sections[fitting.sectionCount++] = MeasuredSection{member, units, true};
  }
  return true;
}

// The report's units with the sections kept, each list cut to `cap` (none
// cut for cap 0), and which lists are still in the tree then.
long long UnitsAtCap(Fitting& fitting, size_t cap) {
  long long units = kEmptyRootUnits;
  size_t kept = 0;
  for (size_t s = 0; s < fitting.sectionCount; ++s) {
    if (!fitting.sections[s].kept) continue;
    units += fitting.sections[s].units;
    ++kept;
  }
  if (kept > 1) units += static_cast<long long>(kept - 1);  // the commas between members
  for (size_t i = 0; i < fitting.listCount; ++i) {
    MeasuredList& list = fitting.lists[i];
    list.live = fitting.sections[list.section].kept;
    if (list.live && list.parent != kNoList) {
      const MeasuredList& parent = fitting.lists[list.parent];
      list.live = parent.live && (cap == 0 || parent.rank[list.parentItem] < cap);
    }
    if (list.live && cap != 0) units -= Saving(list, cap);
  }
  return units;
}

// Keeps the largest set of sections that fits with every list at its
// shortest, choosing in the report's order: a section is kept when it fits
// beside those kept before it, so an earlier section is never given up for
// a later one.
void ChooseSections(Fitting& fitting, long long limit) {
  for (size_t s = 0; s < fitting.sectionCount; ++s) fitting.sections[s].kept = true;
  UnitsAtCap(fitting, kFewestKept);  // which lists stay in the tree at their shortest
  long long units = kEmptyRootUnits;
  for (size_t s = 0; s < fitting.sectionCount; ++s) {
    long long shortest = fitting.sections[s].units;
    for (size_t i = 0; i < fitting.listCount; ++i) {
      const MeasuredList& list = fitting.lists[i];
      if (list.section == s && list.live) shortest -= Saving(list, kFewestKept);
    }
    long long with = units + shortest + (units > kEmptyRootUnits ? 1 : 0);
    fitting.sections[s].kept = with <= limit;
    if (fitting.sections[s].kept) units = with;
  }
}

// Keeps the first `cap` items of the list's order, in list order, and says
// in the log what went.
void Shorten(MeasuredList& list, size_t cap) {
  if (cap >= list.items) return;
  for (size_t i = 0; i < list.items; ++i) list.keep[i] = false;
  for (size_t k = 0; k < cap; ++k) list.keep[list.order[k]] = true;
  cJSON* array = list.offer->list;
  cJSON* item = array->child;
  for (size_t i = 0; item != nullptr; ++i) {
    cJSON* next = item->next;
    if (!list.keep[i]) cJSON_Delete(cJSON_DetachItemViaPointer(array, item));
    item = next;
  }
  if (list.offer->count != nullptr) cJSON_SetNumberValue(list.offer->count, static_cast<double>(cap));
  LogLine("[WARNING] report too long, %u of %u %s left out\n", static_cast<unsigned>(list.items - cap),
          static_cast<unsigned>(list.items), list.offer->what);
}

// Cuts the longest lists of the kept sections to a common number of items,
// the largest that fits, so that a list is cut only while it is among the
// longest: on a terminal server the process list first, on a machine of
// many devices its largest classes first, and both together when both are
// long. The more the machine has, the shorter the common length: more
// devices never keep more processes.
void ShortenLongestLists(Fitting& fitting, long long limit) {
  size_t most = 0;
  for (size_t i = 0; i < fitting.listCount; ++i) {
    const MeasuredList& list = fitting.lists[i];
    if (fitting.sections[list.section].kept && list.items > most) most = list.items;
  }
  if (most <= kFewestKept) return;
  // The units grow with the cap: the largest cap that still fits.
  size_t low = kFewestKept, high = most;
  while (low < high) {
    size_t middle = low + (high - low + 1) / 2;
    if (UnitsAtCap(fitting, middle) <= limit) low = middle;
    else high = middle - 1;
  }
  UnitsAtCap(fitting, low);  // which lists stay in the tree at that cap
  // A list before the lists inside it: those of the items it cuts are gone with them.
  for (size_t i = 0; i < fitting.listCount; ++i) {
    MeasuredList& list = fitting.lists[i];
    if (list.live) Shorten(list, low);
  }
}

// Sections left out, the last of the report first.
void DropSections(Fitting& fitting) {
  for (size_t s = fitting.sectionCount; s-- > 0;) {
    if (fitting.sections[s].kept) continue;
    cJSON* section = fitting.sections[s].item;
    LogLine("[WARNING] report too long, \"%s\" left out\n", section->string);
    cJSON_Delete(cJSON_DetachItemViaPointer(fitting.root, section));
  }
}

void DropLastSection(cJSON* root) {
  cJSON* last = root->child;
  while (last->next != nullptr) last = last->next;
  LogLine("[WARNING] report too long, \"%s\" left out\n", last->string);
  cJSON_Delete(cJSON_DetachItemViaPointer(root, last));
}

char* Reprint(char* text, const cJSON* root) {
  FreeReportText(text);
  return PrintReport(root);
}

}  // namespace

char* PrintFittingReport(cJSON* root, int limit) {
  char* text = PrintReport(root);
  if (text == nullptr || ReportUnits(text) <= limit) return text;

  Fitting fitting = {root};
  // Measured as the report stands; should the sum of its parts differ from
  // the whole, the measurements cannot be trusted and only whole sections go.
  if (MeasureSections(fitting) && UnitsAtCap(fitting, 0) == ReportUnits(text)) {
    if (SortOffers(fitting)) {
      for (size_t s = 0; s < fitting.sectionCount && !fitting.failed; ++s)
        FindLists(fitting, fitting.sections[s].item, 1, s, kNoList, 0);
    } else {
      fitting.failed = true;
    }
    // Without the measurements of every list, none is shortened.
    size_t measured = fitting.listCount;
    if (fitting.failed) fitting.listCount = 0;
    ChooseSections(fitting, limit);
    DropSections(fitting);
    if (UnitsAtCap(fitting, 0) > limit) ShortenLongestLists(fitting, limit);
    fitting.listCount = measured;
    text = Reprint(text, root);
  }
  FreeFitting(fitting);

  // The measurements leave nothing over; should the platform's conversion
  // count otherwise, or memory run out, the bound still holds.
  while (text != nullptr && root->child != nullptr && ReportUnits(text) > limit) {
    DropLastSection(root);
    text = Reprint(text, root);
  }
  return text;
}
