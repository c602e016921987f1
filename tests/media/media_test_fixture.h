// The fixture of the media tests: every fake reset, the log opened in a file
// of its own around each collection, and nothing left held afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_devclass_platform.h"
#include "fake_media_platform.h"

struct cJSON;

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Every COM reference released, every initialisation undone, every
  // device list, task memory block and property value given back.
  void TearDown() override;

  // Runs GetMediaDeviceInfo on a fresh "media" object with the log open;
  // returns its status. The object stays for Member.
  int Collect();
  // The printed text of the member at `path` ("audio/playout") of the last
  // collection, "<absent>" when there is none.
  std::string Member(const std::string& path) const;
  std::vector<std::string> LogLines() const;

  cJSON* media = nullptr;
  std::string logPath;
};

// The present devices of the machine's "Display" class, beside another class.
void SetDisplayDevices(std::vector<FakeDevice> devices);
