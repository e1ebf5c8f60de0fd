DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/wt9gif/silent.sock /work/wt9/build/bin/tovrinel > /tmp/wt9gif/island.out 2>&1 &
P=$!
sleep 6
cat /tmp/wt9gif/island.out
gdb -p $P -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E "^#|Thread" | grep -v "^#.*(poll|ppoll)" | head -60
kill $P
