// The "net" section: network adapters and their unicast addresses.
#pragma once

struct cJSON;

// Fills the "networkCard" object that the entry point placed inside "net".
int GetNetInfo(cJSON* networkCard);
