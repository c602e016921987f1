#include "query/shortenable_lists.h"

#include <algorithm>
#include <cstring>

#include "cJSON.h"
#include "query/query_platform.h"

namespace {

struct Offers {
  bool open = false;
  ShortenableList* lists = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

Offers TheOffers;

ShortenableList* NewOffer() {
  Offers& offers = TheOffers;
  if (!offers.open) return nullptr;
  if (offers.count == offers.capacity) {
    size_t capacity = offers.capacity ? offers.capacity * 2 : 16;
    auto* grown = static_cast<ShortenableList*>(query_platform::malloc(capacity * sizeof(ShortenableList)));
    if (grown == nullptr) return nullptr;
    if (offers.count != 0) memcpy(grown, offers.lists, offers.count * sizeof(ShortenableList));
    query_platform::free(offers.lists);
    offers.lists = grown;
    offers.capacity = capacity;
  }
  return &offers.lists[offers.count];
}

ShortenableList* Offer(cJSON* list, cJSON* count, const char* what) {
  if (list == nullptr || what == nullptr) return nullptr;
  ShortenableList* offer = NewOffer();
  if (offer == nullptr) return nullptr;
  *offer = ShortenableList{list, count, {}, nullptr, 0};
  size_t length = strlen(what);
  memcpy(offer->what, what, length < kListWhatSize ? length : kListWhatSize - 1);
  ++TheOffers.count;
  return offer;
}

bool Contains(const cJSON* subtree, const cJSON* item) {
  for (const cJSON* child = subtree->child; child != nullptr; child = child->next)
    if (child == item || Contains(child, item)) return true;
  return false;
}

size_t CountArrays(const cJSON* item) {
  size_t n = cJSON_IsArray(item) ? 1 : 0;
  for (const cJSON* child = item->child; child != nullptr; child = child->next) n += CountArrays(child);
  return n;
}

void CollectArrays(const cJSON* item, const cJSON** arrays, size_t* n) {
  if (cJSON_IsArray(item)) arrays[(*n)++] = item;
  for (const cJSON* child = item->child; child != nullptr; child = child->next) CollectArrays(child, arrays, n);
}

// The arrays of the subtree, sorted, so that withdrawing the offers of a
// large section costs its size and not its size times its offers; null when
// memory runs out.
const cJSON** SortedArrays(const cJSON* subtree, size_t* n) {
  *n = 0;
  size_t count = CountArrays(subtree);
  if (count == 0) return nullptr;
  auto* arrays = static_cast<const cJSON**>(query_platform::malloc(count * sizeof(const cJSON*)));
  if (arrays == nullptr) return nullptr;
  CollectArrays(subtree, arrays, n);
  std::sort(arrays, arrays + *n);
  return arrays;
}

}  // namespace

void BeginListOffers() {
  EndListOffers();
  TheOffers.open = true;
}

void EndListOffers() {
  for (size_t i = 0; i < TheOffers.count; ++i) query_platform::free(TheOffers.lists[i].weights);
  query_platform::free(TheOffers.lists);
  TheOffers = Offers();
}

bool OfferList(cJSON* list, cJSON* count, const char* what) { return Offer(list, count, what) != nullptr; }

ListItemWeight* OfferWeightedList(cJSON* list, cJSON* count, const char* what, size_t items) {
  if (!TheOffers.open || items == 0) return nullptr;
  auto* weights = static_cast<ListItemWeight*>(query_platform::malloc(items * sizeof(ListItemWeight)));
  if (weights == nullptr) return nullptr;
  ShortenableList* offer = Offer(list, count, what);
  if (offer == nullptr) {
    query_platform::free(weights);
    return nullptr;
  }
  memset(weights, 0, items * sizeof(ListItemWeight));
  offer->weights = weights;
  offer->weightCount = items;
  return weights;
}

void WithdrawListsIn(const cJSON* subtree) {
  if (subtree == nullptr || TheOffers.count == 0) return;
  size_t arrayCount = 0;
  const cJSON** arrays = SortedArrays(subtree, &arrayCount);
  size_t kept = 0;
  for (size_t i = 0; i < TheOffers.count; ++i) {
    ShortenableList& offer = TheOffers.lists[i];
    bool inside = arrays != nullptr
                      ? std::binary_search(arrays, arrays + arrayCount, const_cast<const cJSON*>(offer.list))
                      : offer.list == subtree || Contains(subtree, offer.list);
    if (inside) {
      query_platform::free(offer.weights);
      continue;
    }
    TheOffers.lists[kept++] = offer;
  }
  TheOffers.count = kept;
  query_platform::free(arrays);
}

ShortenableList* OfferedLists() { return TheOffers.lists; }

size_t OfferedListCount() { return TheOffers.count; }
