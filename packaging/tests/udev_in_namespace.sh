#!/bin/sh
# Runs under `unshare --mount`: udevadm test on one device node of a fake
# sysfs, with that sysfs over /sys, an empty /dev holding only the node (made
# 0600 root), an empty /run with RULE in /run/udev/rules.d beside the system's
# own rules, and udevadm's output in LOG. Prints the node's group and mode
# after the rules ran.
# Usage: udev_in_namespace.sh SYS RULE CLASS/NAME DEVNAME MAJOR MINOR LOG
set -e
sys=$1 rule=$2 device=$3 devname=$4 major=$5 minor=$6 log=$7
mount --make-rprivate /
mount --bind "$sys" /sys
mount -t tmpfs tmpfs /dev
mount -t tmpfs tmpfs /run
mkdir -p /run/udev/rules.d "$(dirname "/dev/$devname")"
cp "$rule" /run/udev/rules.d/
mknod -m 600 "/dev/$devname" c "$major" "$minor"
# The sysfs here is a folder, not the kernel's.
SYSTEMD_DEVICE_VERIFY_SYSFS=0 udevadm test --action=add "/sys/class/$device" >"$log" 2>&1
stat -c '%G %a' "/dev/$devname"
