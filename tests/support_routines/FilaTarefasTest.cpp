/*
 * Checks TFilaTarefas: tasks run in order off the caller's thread, Executar blocks when the queue
 * is full, a failure drops what was queued after it and is raised once, and both Descartar and
 * destruction wait for the running task and drop the rest. Portao holds a task mid-run so each
 * test controls what is running and what is queued when it acts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/FilaTarefas.h"

namespace sped {
namespace {

using namespace std::chrono_literals;

// A gate a task waits at until the test opens it.
class Portao {
public:
    void Abrir() { aberto_.set_value(); }
    void Esperar() { futuro_.wait(); }

private:
    std::promise<void> aberto_;
    // Built from aberto_, which is declared first and so already exists; Abrir may be called only
    // once per gate.
    std::shared_future<void> futuro_ = aberto_.get_future().share();
};

TEST(FilaTarefas, RunsTasksInOrderOnItsOwnThread) {
    TFilaTarefas fila(2, "teste");
    std::vector<int> feitas;
    // Atomic, since it is written on the queue's thread and read by the test.
    std::atomic<bool> outraThread{true};
    const auto chamador = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i)
        fila.Executar([&, i] {
            feitas.push_back(i);
            if (std::this_thread::get_id() == chamador) outraThread = false;
        });
    fila.Aguardar();
    ASSERT_EQ(feitas.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(feitas[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(outraThread);
}

TEST(FilaTarefas, CallerWaitsWhileTheQueueIsFull) {
    TFilaTarefas fila(1, "teste");
    Portao portao;
    std::atomic<int> feitas{0};
    fila.Executar([&] {
        portao.Esperar();
        ++feitas;
    });
    // The second gets in once the first runs (held at the gate); the third
    // must wait for room.
    fila.Executar([&] { ++feitas; });
    // Run on another thread because it is expected to block; on the test thread it would never
    // return, as only the test opens the gate.
    auto terceira = std::async(std::launch::async, [&] { fila.Executar([&] { ++feitas; }); });
    // Still pending after 100 ms shows the call is held for room.
    EXPECT_EQ(terceira.wait_for(100ms), std::future_status::timeout);
    portao.Abrir();
    terceira.get();
    fila.Aguardar();
    EXPECT_EQ(feitas, 3);
}

TEST(FilaTarefas, AFailureDropsWhatFollowsAndIsRaisedOnce) {
    TFilaTarefas fila(4, "teste");
    Portao portao;
    std::atomic<int> depois{0};
    fila.Executar([&] {
        portao.Esperar();
        throw std::runtime_error("recusada");
    });
    fila.Executar([&] { ++depois; });
    fila.Executar([&] { ++depois; });
    portao.Abrir();
    try {
        fila.Aguardar();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "recusada");
    }
    // Both tasks queued behind the failing one were dropped.
    EXPECT_EQ(depois, 0);
    // A second Aguardar returns quietly, and the queue takes new work afterward.
    fila.Aguardar();  // raised once
    fila.Executar([&] { ++depois; });
    fila.Aguardar();
    EXPECT_EQ(depois, 1);

    // Raised by the next Executar or, when the failure came after it, by the
    // next Aguardar; what was queued after the failing task does not run.
    fila.Executar([] { throw std::runtime_error("outra"); });
    // The failing task may finish before or after the next Executar, so either call may raise; the
    // queued increment is either dropped or never queued, and depois stays 1.
    bool levantada = false;
    try {
        fila.Executar([&] { ++depois; });
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "outra");
        levantada = true;
    }
    if (!levantada) {
        EXPECT_THROW(fila.Aguardar(), std::runtime_error);
    }
    fila.Aguardar();
    EXPECT_EQ(depois, 1);
}

TEST(FilaTarefas, DiscardingWaitsForTheRunningTaskAndDropsTheRest) {
    TFilaTarefas fila(4, "teste");
    Portao portao;
    std::atomic<bool> comecou{false};
    std::atomic<bool> primeiraAcabou{false};
    std::atomic<int> outras{0};
    fila.Executar([&] {
        comecou = true;
        portao.Esperar();
        primeiraAcabou = true;
        throw std::runtime_error("esquecida");
    });
    fila.Executar([&] { ++outras; });
    while (!comecou) std::this_thread::yield();
    auto descarte = std::async(std::launch::async, [&] { fila.Descartar(); });
    EXPECT_EQ(descarte.wait_for(100ms), std::future_status::timeout);
    portao.Abrir();
    descarte.get();
    EXPECT_TRUE(primeiraAcabou);
    EXPECT_EQ(outras, 0);
    // No exception: the failure of the discarded task was forgotten with it.
    fila.Aguardar();  // the failure was forgotten
    fila.Executar([&] { ++outras; });
    fila.Aguardar();
    EXPECT_EQ(outras, 1);
}

TEST(FilaTarefas, EndingWaitsForTheRunningTaskAndDropsWhatWaits) {
    std::atomic<int> feitas{0};
    std::atomic<bool> comecou{false};
    Portao portao;
    {
        // Declared first, so that it opens the gate while the queue ends.
        std::jthread abridor([&] {
            while (!comecou) std::this_thread::yield();
            // The pause gives the test time to leave the block, so the queue's destructor is
            // already waiting when the gate opens.
            std::this_thread::sleep_for(50ms);
            portao.Abrir();
        });
        TFilaTarefas fila(4, "teste");
        fila.Executar([&] {
            comecou = true;
            portao.Esperar();
            ++feitas;
        });
        fila.Executar([&] { ++feitas; });
        fila.Executar([&] { ++feitas; });
        while (!comecou) std::this_thread::yield();
    }
    // Only the task that was running when the queue ended ran; the two waiting were dropped.
    EXPECT_EQ(feitas, 1);
}

}  // namespace
}  // namespace sped
