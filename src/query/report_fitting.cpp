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
// they stay and the units of the first k of them, separators included.
struct MeasuredList {
  ShortenableList* offer;
  const cJSON* section;  // the member of the root it stands in
  int depth;             // where its items are printed
  size_t items;
  size_t* order;
  long long* units;      // units[k]: the first k items of `order`, each with a separator
  bool* keep;
  bool live;
};

// The list's printed items (brackets apart) when it keeps `k` of them.
long long KeptUnits(const MeasuredList& list, size_t k) {
  if (k > list.items) k = list.items;
  return k == 0 ? 0 : list.units[k] - kSeparatorUnits;
}

long long Saving(const MeasuredList& list, size_t k) { return KeptUnits(list, list.items) - KeptUnits(list, k); }

struct Fitting {
  cJSON* root;
  MeasuredList* lists = nullptr;
  size_t listCount = 0;
  size_t capacity = 0;
  bool failed = false;  // memory ran out: only whole sections can go
};

void FreeFitting(Fitting& fitting) {
  for (size_t i = 0; i < fitting.listCount; ++i) query_platform::free(fitting.lists[i].order);
  query_platform::free(fitting.lists);
}

ShortenableList* OfferOf(const cJSON* array) {
  ShortenableList* offers = OfferedLists();
  for (size_t i = 0; i < OfferedListCount(); ++i)
    if (offers[i].list == array) return &offers[i];
  return nullptr;
}

// Orders the items heaviest first (ties in list order) when the offer
// weighs each of them, and measures each once.
bool Measure(MeasuredList& list) {
  size_t n = list.items;
  size_t bytes = n * sizeof(size_t) + (2 * n + 1) * sizeof(long long) + n * sizeof(bool);
  char* block = static_cast<char*>(query_platform::malloc(bytes));
  if (block == nullptr) return false;
  list.order = reinterpret_cast<size_t*>(block);
  list.units = reinterpret_cast<long long*>(block + n * sizeof(size_t));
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
  list.units[0] = 0;
  for (size_t k = 0; k < n; ++k) list.units[k + 1] = list.units[k] + itemUnits[list.order[k]];
  return true;
}

bool AddList(Fitting& fitting, ShortenableList* offer, const cJSON* section, int depth) {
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
  list = MeasuredList{offer, section, depth, static_cast<size_t>(cJSON_GetArraySize(offer->list)), nullptr,
                      nullptr, nullptr, true};
  return Measure(list);
}

// Finds the offered lists under `item`, printed at `depth`.
void FindLists(Fitting& fitting, const cJSON* item, int depth, const cJSON* section) {
  if (fitting.failed) return;
  if (cJSON_IsArray(item)) {
    ShortenableList* offer = OfferOf(item);
    if (offer != nullptr && !AddList(fitting, offer, section, depth + 1)) fitting.failed = true;
  }
  for (const cJSON* child = item->child; child != nullptr; child = child->next)
    FindLists(fitting, child, depth + 1, section);
}

// What emptying every list of the live sections would save.
long long MostSaving(const Fitting& fitting) {
  long long saving = 0;
  for (size_t i = 0; i < fitting.listCount; ++i)
    if (fitting.lists[i].live) saving += Saving(fitting.lists[i], 0);
  return saving;
}

long long SavingAtCap(const Fitting& fitting, size_t cap) {
  long long saving = 0;
  for (size_t i = 0; i < fitting.listCount; ++i) {
    const MeasuredList& list = fitting.lists[i];
    if (list.live) saving += Saving(list, cap);
  }
  return saving;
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

// Shortens the longest lists to a common number of items, the largest that
// saves `excess` units, so that a list is cut only while it is among the
// longest: on a terminal server the process list first, on a machine of
// many devices its largest classes first, and both together when both are
// long.
void ShortenLongestLists(Fitting& fitting, long long excess) {
  size_t most = 0;
  for (size_t i = 0; i < fitting.listCount; ++i) {
    const MeasuredList& list = fitting.lists[i];
    if (list.live && list.items > most) most = list.items;
  }
  if (most == 0) return;
  size_t cap = 0;
  if (SavingAtCap(fitting, 0) >= excess) {
    // The saving shrinks as the cap grows: the largest cap that still saves enough.
    size_t low = 0, high = most;
    while (low < high) {
      size_t middle = low + (high - low + 1) / 2;
      if (SavingAtCap(fitting, middle) >= excess) low = middle;
      else high = middle - 1;
    }
    cap = low;
  }
  for (size_t i = 0; i < fitting.listCount; ++i) {
    MeasuredList& list = fitting.lists[i];
    if (list.live) Shorten(list, cap);
  }
}

void DropLastSection(Fitting& fitting) {
  cJSON* last = fitting.root->child;
  while (last->next != nullptr) last = last->next;
  LogLine("[WARNING] report too long, \"%s\" left out\n", last->string);
  for (size_t i = 0; i < fitting.listCount; ++i)
    if (fitting.lists[i].section == last) fitting.lists[i].live = false;
  cJSON_Delete(cJSON_DetachItemViaPointer(fitting.root, last));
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
  for (const cJSON* section = root->child; section != nullptr; section = section->next)
    FindLists(fitting, section, 1, section);
  if (fitting.failed) {
    for (size_t i = 0; i < fitting.listCount; ++i) fitting.lists[i].live = false;
  }

  // Sections go, from the last one, only while the rest would not fit even
  // with every list emptied.
  long long units = ReportUnits(text);
  while (text != nullptr && root->child != nullptr && units - MostSaving(fitting) > limit) {
    DropLastSection(fitting);
    text = Reprint(text, root);
    units = ReportUnits(text);
  }
  if (text != nullptr && units > limit) {
    ShortenLongestLists(fitting, units - limit);
    text = Reprint(text, root);
  }
  FreeFitting(fitting);

  // The measurements leave nothing over; should the platform's conversion
  // count otherwise, the bound still holds.
  while (text != nullptr && root->child != nullptr && ReportUnits(text) > limit) {
    fitting = Fitting{root};
    DropLastSection(fitting);
    text = Reprint(text, root);
  }
  return text;
}
