// The lists a report may shorten when its text does not fit the result
// buffer. Collectors offer their long lists while a call runs; the report
// fitting (report_fitting.h) shortens them before it leaves a section out.
#pragma once

#include <cstddef>

struct cJSON;

// How heavy an item is: the heavier stay, by `first`, then `second`, then
// the earlier in the list.
struct ListItemWeight {
  double first;
  double second;
};

// Room for the longest `what` text and its terminator.
constexpr size_t kListWhatSize = 96;

struct ShortenableList {
  cJSON* list;  // an array of the tree
  cJSON* count;  // a number item kept equal to the list's length, or null
  char what[kListWhatSize];  // the items in the log: "processes"
  ListItemWeight* weights;  // one per item, or null: the first items stay
  size_t weightCount;
};

// Offers are taken only between these two calls (the entry point's call);
// outside them an offer does nothing, so a collector run alone allocates
// nothing. The end gives back every offer.
void BeginListOffers();
void EndListOffers();

// Offers `list` whose first items stay when it is shortened. False when no
// call runs or memory runs out: the list then stays whole.
bool OfferList(cJSON* list, cJSON* count, const char* what);
// Offers `list` whose heaviest items stay: returns room for `items` weights,
// in the list's order, for the caller to fill; null when no call runs or
// memory runs out (the list is then not offered).
ListItemWeight* OfferWeightedList(cJSON* list, cJSON* count, const char* what, size_t items);

// Withdraws the offers of lists inside `subtree`, which is about to be
// deleted.
void WithdrawListsIn(const cJSON* subtree);

// The offers of the running call, in the order they were made.
ShortenableList* OfferedLists();
size_t OfferedListCount();
