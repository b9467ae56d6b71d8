// A board that takes its own samples (through a kernel driver), held as the programs hold any
// board: it has no ports, so nothing answers on the port bus and narrowing changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "board/board_access.h"
#include "board/sample_source.h"

namespace board {

class SampleSourceAccess final : public BoardAccess {
  public:
    explicit SampleSourceAccess(std::unique_ptr<SampleSource> source)
        : source_(std::move(source)) {}
    PortBus& bus() override { return no_ports_; }
    void narrow_to(const BoardPorts&) override {}
    SampleSource* sample_source() override { return source_.get(); }

  private:
    class NoPortBus final : public PortBus {
      public:
        std::uint8_t read_port(std::uint16_t) override { return 0xFF; }
        void write_port(std::uint16_t, std::uint8_t) override {}
    };

    std::unique_ptr<SampleSource> source_;
    NoPortBus no_ports_;
};

}  // namespace board
