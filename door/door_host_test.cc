// SPDX-License-Identifier: MIT
// Every host fills every service the contract lists, and nothing else is left
// as a jump to address 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include "door/door_host.h"
#include "host/service_types.h"
#include "recording_host/recording_host.h"
#include "sysop_tools/list_host.h"

namespace {

// EXPECT rather than ASSERT lets both loops run to the end, so one run names every gap in a host's
// table.
void expect_fills_the_contract(const host_service *table, const char *host) {
  for (int number : ContractServices)
    EXPECT_TRUE(runtime::offers(table, number)) << host << " leaves service " << number;
  // A slot can be non-null and still not offered, as the second test shows for slot 0, so this
  // loop alone would not prove that a service is filled.
  for (int number = 0; number < HOST_SERVICE_COUNT; ++number)
    EXPECT_NE(table[number], nullptr) << host << " leaves slot " << number << " null";
}

TEST(HostTable, EveryHostFillsEveryServiceOfTheContract) {
  door::Connection connection({});
  door::Screen screen(connection, false, nullptr);
  // The host keeps references to the screen and the connection, so both are declared before it and
  // outlive it.
  door::DoorHost door_host(screen, connection, {});
  expect_fills_the_contract(door_host.table, "quote-door");
  door::ListHost list_host(stdout, false, nullptr);
  expect_fills_the_contract(list_host.table, "the --list host");
  recording::RecordingHost recording_host;
  expect_fills_the_contract(recording_host.table(), "the recording host");
}

TEST(HostTable, SlotsOutsideTheContractAreNotOffered) {
  // The array starts uninitialised: install_runtime_services must write each slot that offers
  // looks at below.
  host_service table[HOST_SERVICE_COUNT];
  runtime::install_runtime_services(table);
  for (int number : {0, 1, 10, 200, 255}) EXPECT_FALSE(runtime::offers(table, number)) << number;
  EXPECT_TRUE(runtime::offers(table, HOST_READ_LINE));
  EXPECT_FALSE(runtime::offers(table, HOST_WAIT_KEY)) << "the screen and keys are each host's own";
}

}  // namespace
