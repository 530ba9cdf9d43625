/*
 * Accepts connections, reads one request header on each and answers it from a table of prepared
 * replies. The constructor hooks newConnection to Serve, which gathers the header and passes the
 * target to Answer once; Answer records it, looks up the route and plays the reply's mode. Later
 * steps run from socket and timer signals, so the event loop must keep turning. FLock guards only
 * the request list, not the routes, so Route belongs in the server's thread.
 */
#include "test_http_server.h"

#include <QHostAddress>
#include <QTimer>

namespace tavrimesh::test {

TTestHttpServer::TTestHttpServer() {
  // Port 0 lets the system pick a free port, which Port() then reports; a failed listen shows only
  // in Listening().
  FServer.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* s = FServer.nextPendingConnection()) Serve(s);
  });
}

TTestHttpServer::~TTestHttpServer() {
  FServer.close();
  // Sockets delete themselves after disconnecting, so an entry may already be null here.
  for (auto& s : FSockets)
    if (s) s->abort();
}

QString TTestHttpServer::BaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(Port());
}

void TTestHttpServer::Route(const QString& path, const TTestReply& reply) {
  FRoutes.insert(path, reply);
}

QStringList TTestHttpServer::Requests() const {
  std::lock_guard lock(FLock);
  return FRequests;
}

void TTestHttpServer::Serve(QTcpSocket* socket) {
  FSockets.append(socket);
  auto header = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, header] {
    if (header->endsWith("\r\n\r\n")) return;  // already answered
    header->append(socket->readAll());
    const qsizetype end = header->indexOf("\r\n\r\n");
    if (end < 0) return;
    // Cutting right after the blank line drops any body bytes and leaves the header ending in the
    // mark tested at the top, so later data is ignored.
    header->truncate(end + 4);
    const QList<QByteArray> requestLine = header->left(header->indexOf("\r\n")).split(' ');
    Answer(socket, requestLine.size() >= 2 ? requestLine[1] : QByteArray("/"));
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void TTestHttpServer::Answer(QTcpSocket* socket, const QByteArray& target) {
  {
    std::lock_guard lock(FLock);
    FRequests.append(QString::fromUtf8(target));
  }
  const QString path =
      QString::fromUtf8(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
  TTestReply reply;
  reply.Status = 404;
  reply.Body = "not here";
  if (auto it = FRoutes.constFind(path); it != FRoutes.constEnd()) reply = *it;
  if (reply.Mode == TTestReply::rmHangUp) {
    socket->disconnectFromHost();
    return;
  }
  if (reply.Mode == TTestReply::rmEndless) {
    QByteArray header = "HTTP/1.1 " + QByteArray::number(reply.Status) +
                        " X\r\nContent-Type: application/octet-stream\r\n";
    if (!reply.EndlessLength.isEmpty()) header += "Content-Length: " + reply.EndlessLength + "\r\n";
    socket->write(header + "Connection: close\r\n\r\n");
    const QByteArray block = reply.Body.isEmpty() ? QByteArray(16384, 'z') : reply.Body;
    // Keeps a few blocks queued: the server's own memory stays small however fast it goes.
    auto more = [socket, block] {
      // With the default 16384-byte block, writing pauses once 65536 bytes are queued and resumes
      // on bytesWritten.
      while (socket->state() == QAbstractSocket::ConnectedState &&
             socket->bytesToWrite() < 4 * block.size())
        socket->write(block);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
    return;
  }
  // ExtraAnnounced counts in every mode that gets this far: a 10-byte body with 5 extra is
  // announced as 15.
  const qint64 announced = reply.Body.size() + reply.ExtraAnnounced;
  socket->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Type: application/octet-stream\r\n"
                               "Content-Length: %2\r\nConnection: close\r\n\r\n")
                    .arg(reply.Status)
                    .arg(announced)
                    .toLatin1());
  switch (reply.Mode) {
    case TTestReply::rmNormal:
      socket->write(reply.Body);
      socket->disconnectFromHost();
      break;
    case TTestReply::rmShortBody:
      socket->write(reply.Body);
      socket->disconnectFromHost();
      break;
    case TTestReply::rmStall:
      socket->write(reply.Body.left(reply.StallAfter));
      break;
    case TTestReply::rmSlow: {
      auto* timer = new QTimer(socket);
      auto sent = std::make_shared<qint64>(0);
      QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply] {
        // mid() stops at the body's end: 2500 bytes with ChunkSize 1024 go out as 1024, 1024 and
        // 452, then the counter stands at 3072 and the connection closes.
        socket->write(reply.Body.mid(*sent, reply.ChunkSize));
        *sent += reply.ChunkSize;
        if (*sent >= reply.Body.size()) {
          timer->stop();
          socket->disconnectFromHost();
        }
      });
      timer->start(reply.ChunkIntervalMs);
      break;
    }
    case TTestReply::rmHangUp:
    case TTestReply::rmEndless:
      break;
  }
}

}  // namespace tavrimesh::test
