// A small HTTP server for tests, on 127.0.0.1 only, that can misbehave on purpose: answer
// slowly, stall after some bytes, announce more bytes than it sends, or hang up at once.
// It lives in the thread that creates it and serves while that thread runs an event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <mutex>

namespace tavrimesh::test {

struct TTestReply {
  enum TMode {
    rmNormal,
    rmSlow,       // the body in chunks of ChunkSize, one every ChunkIntervalMs
    rmStall,      // the header and StallAfter body bytes, then silence
    rmShortBody,  // announces the body plus ExtraAnnounced bytes, sends the body, hangs up
    rmHangUp,     // closes the connection without answering
    rmEndless,    // Body over and over without end, as fast as the client takes it; the
                  // length header is EndlessLength when set, else none
  };
  int Status = 200;
  QByteArray Body{};
  TMode Mode = rmNormal;
  int ChunkSize = 1024;
  int ChunkIntervalMs = 100;
  qint64 StallAfter = 0;
  qint64 ExtraAnnounced = 0;
  QByteArray EndlessLength{};
};

class TTestHttpServer {
 public:
  TTestHttpServer();
  ~TTestHttpServer();
  TTestHttpServer(const TTestHttpServer&) = delete;
  TTestHttpServer& operator=(const TTestHttpServer&) = delete;

  bool Listening() const { return FServer.isListening(); }
  quint16 Port() const { return FServer.serverPort(); }
  // "http://127.0.0.1:PORT/"
  QString BaseUrl() const;
  // Replies to requests for `path` (without the query); other paths get 404.
  void Route(const QString& path, const TTestReply& reply);
  // Request targets seen so far (path and query), in order; safe from any thread.
  QStringList Requests() const;

 private:
  void Serve(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const QByteArray& target);

  QTcpServer FServer;
  QHash<QString, TTestReply> FRoutes;
  mutable std::mutex FLock;
  QStringList FRequests;
  QList<QPointer<QTcpSocket>> FSockets;
};

}  // namespace tavrimesh::test
