#include <gtest/gtest.h>

#include <string>

#include "adapter_chain.h"
#include "cJSON.h"
#include "cjson_allocations.h"
#include "fake_net_platform.h"
#include "fake_query_platform.h"
#include "fault_injection.h"
#include "net/adapter_entry.h"
#include "net/net_section.h"
#include "query/query_run.h"
#include "report_text.h"

namespace {

class NetSection : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::ResetFaults();
    ResetFakeNet();
    ResetFakeQuery();
  }
  // The block is released on every path, whatever the outcome.
  void TearDown() override { EXPECT_EQ(fakes::OutstandingSummary(), ""); }

  // The "networkCard" text GetNetInfo gives, or "failed".
  std::string NetworkCard() {
    FakeNet().adapters = chain.First();
    cJSON* networkCard = cJSON_CreateObject();
    std::string text = GetNetInfo(networkCard) == 0 ? PrintedText(networkCard) : "failed";
    cJSON_Delete(networkCard);
    return text;
  }

  // One adapter's string member, from a chain of that adapter alone ("failed"
  // when the section fails, "absent" without the member).
  std::string MemberOfOnlyAdapter(const char* key) {
    FakeNet().adapters = chain.First();
    cJSON* networkCard = cJSON_CreateObject();
    std::string value = "failed";
    if (GetNetInfo(networkCard) == 0) {
      cJSON* entry = cJSON_GetArrayItem(cJSON_GetObjectItem(networkCard, "list"), 0);
      const char* text = cJSON_GetStringValue(cJSON_GetObjectItem(entry, key));
      value = text != nullptr ? text : "absent";
    }
    cJSON_Delete(networkCard);
    return value;
  }

  AdapterChain chain;
};

TEST_F(NetSection, AdaptersInPlatformOrderWithTheirAddresses) {
  IP_ADAPTER_ADDRESSES* ethernet = chain.AddAdapter(L"Intel(R) PRO/1000 MT", IF_TYPE_ETHERNET_CSMACD, IfOperStatusUp);
  chain.AddIPv4(ethernet, {192, 168, 1, 10});
  chain.AddIPv6(ethernet, {0xfe80, 0, 0, 0, 0, 0, 0, 1});
  IP_ADAPTER_ADDRESSES* loopback = chain.AddAdapter(L"Loopback", IF_TYPE_SOFTWARE_LOOPBACK, IfOperStatusUp);
  chain.AddIPv6(loopback, {0, 0, 0, 0, 0, 0, 0, 1});
  chain.AddIPv4(loopback, {127, 0, 0, 1});
  chain.AddAdapter(L"Teredo", IF_TYPE_TUNNEL, IfOperStatusDown);
  EXPECT_EQ(NetworkCard(),
            "{\n"
            "\t\"list\":\t[{\n"
            "\t\t\t\"name\":\t\"Intel(R) PRO/1000 MT\",\n"
            "\t\t\t\"ID\":\t1,\n"
            "\t\t\t\"type\":\t\"IF_TYPE_ETHERNET_CSMACD\",\n"
            "\t\t\t\"status\":\t\"avtive\",\n"
            "\t\t\t\"IP\":\t{\n"
            "\t\t\t\t\"list\":\t[{\n"
            "\t\t\t\t\t\t\"family\":\t\"AF_INET\",\n"
            "\t\t\t\t\t\t\"addr\":\t\"192.168.1.10\"\n"
            "\t\t\t\t\t}, {\n"
            "\t\t\t\t\t\t\"family\":\t\"AF_INET6\",\n"
            "\t\t\t\t\t\t\"addr\":\t\"fe80:0:0:0:0:0:0:1\"\n"
            "\t\t\t\t\t}],\n"
            "\t\t\t\t\"count\":\t2\n"
            "\t\t\t}\n"
            "\t\t}, {\n"
            "\t\t\t\"name\":\t\"Loopback\",\n"
            "\t\t\t\"ID\":\t2,\n"
            "\t\t\t\"type\":\t\"IF_TYPE_SOFTWARE_LOOPBACK\",\n"
            "\t\t\t\"status\":\t\"avtive\",\n"
            "\t\t\t\"IP\":\t{\n"
            "\t\t\t\t\"list\":\t[{\n"
            "\t\t\t\t\t\t\"family\":\t\"AF_INET6\",\n"
            "\t\t\t\t\t\t\"addr\":\t\"0:0:0:0:0:0:0:1\"\n"
            "\t\t\t\t\t}, {\n"
            "\t\t\t\t\t\t\"family\":\t\"AF_INET\",\n"
            "\t\t\t\t\t\t\"addr\":\t\"127.0.0.1\"\n"
            "\t\t\t\t\t}],\n"
            "\t\t\t\t\"count\":\t2\n"
            "\t\t\t}\n"
            "\t\t}, {\n"
            "\t\t\t\"name\":\t\"Teredo\",\n"
            "\t\t\t\"ID\":\t3,\n"
            "\t\t\t\"type\":\t\"IF_TYPE_TUNNEL\",\n"
            "\t\t\t\"status\":\t\"unactive\",\n"
            "\t\t\t\"IP\":\t{\n"
            "\t\t\t\t\"list\":\t[],\n"
            "\t\t\t\t\"count\":\t0\n"
            "\t\t\t}\n"
            "\t\t}],\n"
            "\t\"count\":\t3\n"
            "}");
}

TEST_F(NetSection, AsksForTheSizeThenForRecordsWithoutAnycastAndMulticast) {
  chain.AddAdapter(L"eth0");
  ASSERT_NE(NetworkCard(), "failed");
  const auto& q = FakeNet().queries;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].family, AF_UNSPEC);
  EXPECT_EQ(q[0].flags, 0u);
  EXPECT_FALSE(q[0].withBuffer);
  EXPECT_EQ(q[1].family, AF_UNSPEC);
  EXPECT_EQ(q[1].flags, ULONG(GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST));
  EXPECT_TRUE(q[1].withBuffer);
}

TEST(InterfaceTypeText, NamedTypesAndTheRest) {
  const struct {
    IFTYPE type;
    const char* text;
  } cases[] = {
      {6, "IF_TYPE_ETHERNET_CSMACD"},
      {9, "IF_TYPE_ISO88025_TOKENRING"},
      {23, "IF_TYPE_PPP"},
      {24, "IF_TYPE_SOFTWARE_LOOPBACK"},
      {37, "IF_TYPE_ATM"},
      {71, "IF_TYPE_IEEE80211"},
      {131, "IF_TYPE_TUNNEL"},
      {144, "IF_TYPE_IEEE1394"},
      {53, "IF_TYPE_OTHER"},
      {1, "IF_TYPE_OTHER"},
      {0, "IF_TYPE_OTHER"},
      {145, "IF_TYPE_OTHER"},
  };
  for (const auto& c : cases) EXPECT_STREQ(InterfaceTypeText(c.type), c.text) << c.type;
}

TEST_F(NetSection, OnlyUpIsActive) {
  const struct {
    IF_OPER_STATUS status;
    const char* text;
  } cases[] = {
      {IfOperStatusUp, "avtive"},
      {IfOperStatusDown, "unactive"},
      {IfOperStatusTesting, "unactive"},
      {IfOperStatusUnknown, "unactive"},
      {IfOperStatusDormant, "unactive"},
      {IfOperStatusNotPresent, "unactive"},
      {IfOperStatusLowerLayerDown, "unactive"},
  };
  for (const auto& c : cases) {
    chain = AdapterChain();
    chain.AddAdapter(L"eth0", IF_TYPE_ETHERNET_CSMACD, c.status);
    EXPECT_EQ(MemberOfOnlyAdapter("status"), c.text) << c.status;
  }
}

TEST_F(NetSection, NameIsTheDescriptionInTheAnsiCodePage) {
  chain.AddAdapter(L"R\u00e9seau sans fil");
  EXPECT_EQ(MemberOfOnlyAdapter("name"), ToAnsi(L"R\u00e9seau sans fil"));
}

// Each failure drops the whole "net" section from the report.
TEST_F(NetSection, FailuresLeaveNoNetKey) {
  const CollectorSet onlyNet = {[](cJSON*) { return -1; },
                                [](cJSON*) { return -1; },
                                [](cJSON*) { return -1; },
                                [](cJSON*) { return -1; },
                                GetNetInfo,
                                [](cJSON*, clock_t) { return kDevicesTimedOut; }};
  const struct {
    const char* name;
    void (*arrange)(AdapterChain&);
    int queries;  // GetAdaptersAddresses calls made; never a retry
  } cases[] = {
      {"second query fails", [](AdapterChain&) { fakes::FailOperation("GetAdaptersAddresses", 2); }, 2},
      {"first query fails, leaving the size 0", [](AdapterChain&) { fakes::FailOperation("GetAdaptersAddresses", 1); },
       2},
      {"block cannot be allocated", [](AdapterChain&) { fakes::FailOperation("net_platform::malloc"); }, 1},
      {"no adapter", [](AdapterChain& c) { c = AdapterChain(); }, 2},
      {"second adapter without description", [](AdapterChain& c) { c.AddAdapter(nullptr); }, 2},
      {"address of another family", [](AdapterChain& c) { c.AddFamily(c.AddAdapter(L"irda0"), AF_IRDA); }, 2},
      {"unspecified address family", [](AdapterChain& c) { c.AddFamily(c.AddAdapter(L"eth1"), AF_UNSPEC); }, 2},
      {"address without a socket address, after a good one",
       [](AdapterChain& c) {
         IP_ADAPTER_ADDRESSES* adapter = c.AddAdapter(L"eth1");
         c.AddIPv4(adapter, {10, 0, 0, 2});
         c.AddNullAddress(adapter);
       },
       2},
      {"adapters appear between the queries",
       [](AdapterChain&) {
         static AdapterChain more;
         more = AdapterChain();
         more.AddAdapter(L"eth0");
         more.AddAdapter(L"wlan0");
         FakeNet().adaptersLater = more.First();
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::ResetFaults();
    ResetFakeNet();
    chain = AdapterChain();
    chain.AddIPv4(chain.AddAdapter(L"eth0"), {10, 0, 0, 1});
    c.arrange(chain);
    FakeNet().adapters = chain.First();
    EXPECT_EQ(ToAnsi(RunQuery(onlyNet)), "{\n}");
    EXPECT_EQ(FakeNet().queries.size(), size_t(c.queries));
    EXPECT_EQ(fakes::Outstanding("block"), 0);
  }
  // The same report with nothing failing carries the section.
  fakes::ResetFaults();
  ResetFakeNet();
  chain = AdapterChain();
  chain.AddAdapter(L"eth0");
  FakeNet().adapters = chain.First();
  EXPECT_EQ(ToAnsi(RunQuery(onlyNet)).rfind("{\n\t\"net\":\t{\n\t\t\"networkCard\":\t{\n\t\t\t\"list\":\t[{", 0), 0u);
  EXPECT_EQ(fakes::CallCount("net_platform::malloc"), 1);
}

TEST_F(NetSection, MissingArgumentsAreRefused) {
  IP_ADAPTER_ADDRESSES* adapter = chain.AddAdapter(L"eth0");
  cJSON* object = cJSON_CreateObject();
  EXPECT_EQ(GetNetInfo(nullptr), -1);
  EXPECT_EQ(AddAdapterEntry(nullptr, adapter, 1), -1);
  EXPECT_EQ(AddAdapterAddresses(nullptr, adapter), -1);
  EXPECT_EQ(AddAdapterAddresses(object, nullptr), -1);
  EXPECT_EQ(PrintedText(object), "{\n}");
  EXPECT_EQ(fakes::CallCount("net_platform::malloc"), 0);
  cJSON_Delete(object);
}

// The containers of a tree with their keys, leaves left out.
std::string Containers(const cJSON* item) {
  if (!cJSON_IsObject(item) && !cJSON_IsArray(item)) return "";
  std::string text = cJSON_IsObject(item) ? "{" : "[";
  for (const cJSON* m = item->child; m != nullptr; m = m->next) {
    std::string inner = Containers(m);
    if (!inner.empty()) text += (m->string ? std::string(m->string) + ":" : "") + inner + ",";
  }
  return text + (cJSON_IsObject(item) ? "}" : "]");
}

// Out of memory at any allocation: the section fails exactly when a container
// (an adapter or address object, a list, "IP") could not be made; a missing
// string or number only leaves that member out. Nothing leaks.
TEST_F(NetSection, RunningOutOfMemoryFailsExactlyWithoutAContainerAndLeaksNothing) {
  IP_ADAPTER_ADDRESSES* ethernet = chain.AddAdapter(L"eth0");
  chain.AddIPv4(ethernet, {192, 168, 1, 10});
  chain.AddIPv6(ethernet, {0xfe80, 0, 0, 0, 0, 0, 0, 1});
  chain.AddAdapter(L"lo", IF_TYPE_SOFTWARE_LOOPBACK);
  FakeNet().adapters = chain.First();
  std::string complete;
  {
    cJSON* networkCard = cJSON_CreateObject();
    ASSERT_EQ(GetNetInfo(networkCard), 0);
    complete = Containers(networkCard);
    cJSON_Delete(networkCard);
  }
  ASSERT_EQ(complete, "{list:[{IP:{list:[{},{},],},},{IP:{list:[],},},],}");
  fakes::CountedCjsonAllocations counted;
  int failures = 0, lostMembers = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    fakes::ResetFaults();
    fakes::FailOperation("cJSON_malloc", n + 1);  // the first allocation is the networkCard object
    cJSON* networkCard = cJSON_CreateObject();
    ASSERT_NE(networkCard, nullptr);
    int status = GetNetInfo(networkCard);
    bool noneFailed = fakes::CallCount("cJSON_malloc") <= n;
    // Read without allocating: a later allocation may be the one set to fail.
    std::string containers = Containers(networkCard);
    if (noneFailed || containers == complete) {
      EXPECT_EQ(status, 0) << containers;
      if (!noneFailed) ++lostMembers;
    } else {
      EXPECT_EQ(status, -1) << containers;
      ++failures;
    }
    cJSON_Delete(networkCard);
    EXPECT_EQ(fakes::OutstandingSummary(), "");
    if (noneFailed) break;
  }
  EXPECT_GT(failures, 10);
  EXPECT_GT(lostMembers, 10);
}

}  // namespace
