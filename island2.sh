AT_SPI_BUS_ADDRESS=unix:path=/nonexistent DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/wt9gif/silent.sock /work/wt9/build/bin/tovrinel > /tmp/wt9gif/island2.out 2>&1 &
P=$!
sleep 2
cat /tmp/wt9gif/island2.out
kill $P
